#pragma once

#include "host/component_handler.h"
#include "host/memory_stream.h"
#include "params/param_id.h"
#include "params/param_specs.h"
#include "plugin/controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zorvane::test {

using Bytes = std::vector<std::uint8_t>;

// An initialised controller with a recording component handler, the way a host
// sets one up before the first edit.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = Steinberg::owned(new Controller);
        ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), Steinberg::kResultTrue);
    }
    void TearDown() override {
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }

    double value(ParamId id) { return controller->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id)); }
    void set(ParamId id, double v) { controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v); }
    void setPlain(ParamId id, double plain) { set(id, plainToNormalized(id, plain)); }

    ParamValues allValues() {
        ParamValues v{};
        for (std::size_t i = 0; i < kParamCount; ++i)
            v[i] = controller->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(i));
        return v;
    }

    Steinberg::IPtr<Controller> controller;
    host::RecordingComponentHandler handler;
};

// 16-bit host texts and back; anything beyond 7 bits shows as '?'.
inline std::string narrow(const Steinberg::Vst::TChar* s) {
    std::string out;
    for (; *s; ++s)
        out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
    return out;
}

// Steinberg's 16-bit text: char16_t, or wchar_t on Windows.
using String16 = std::basic_string<Steinberg::Vst::TChar>;

inline String16 widen(const std::string& s) {
    String16 out;
    for (char c : s)
        out.push_back(static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(c)));
    return out;
}

inline void appendLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void appendDouble(Bytes& out, double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A processor state stream as the processor writes it: "ZRVS" (bytes reversed
// on the stream), version, count, the doubles.
inline Bytes processorStateBytes(const std::vector<double>& values) {
    Bytes b{'S', 'V', 'R', 'Z'};
    appendLe32(b, 1);
    appendLe32(b, static_cast<std::uint32_t>(values.size()));
    for (double v : values)
        appendDouble(b, v);
    return b;
}

// A controller state stream: "ZRVC" (bytes reversed), version, length, payload.
inline Bytes controllerStateBytes(const Bytes& payload, std::uint32_t version = 1, std::uint32_t length = UINT32_MAX) {
    Bytes b{'C', 'V', 'R', 'Z'};
    appendLe32(b, version);
    appendLe32(b, length == UINT32_MAX ? static_cast<std::uint32_t>(payload.size()) : length);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

} // namespace zorvane::test
