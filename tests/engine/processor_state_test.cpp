#include "engine/processor_state.h"
#include "processor_fixture.h"

#include "params/param_specs.h"
#include "sequencer/sequencer_state.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;

// Builds state bytes by hand, so the tests pin the format itself.
std::vector<char> stateBytes(int32 magic, int32 version, int32 count, const std::vector<double>& values) {
    std::vector<char> bytes;
    bytes.reserve(12 + 8 * values.size());
    auto put = [&](const void* p, std::size_t n) {
        const std::size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, p, n); // the test machines are little-endian
    };
    put(&magic, 4);
    put(&version, 4);
    put(&count, 4);
    for (double v : values)
        put(&v, 8);
    return bytes;
}

IPtr<MemoryStream> streamOf(const std::vector<char>& bytes) {
    IPtr<MemoryStream> s(new MemoryStream, false);
    int32 written = 0;
    s->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    s->seek(0, IBStream::kIBSeekSet, nullptr);
    return s;
}

std::vector<double> ramp(int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.push_back((i % 10) / 10.0 + 0.01);
    return v;
}

TEST(ProcessorState, WrittenBytesAreTheDocumentedLayout) {
    IPtr<Processor> p(new Processor, false);
    IPtr<MemoryStream> s(new MemoryStream, false);
    ASSERT_EQ(p->getState(s), kResultOk);
    // The 85 values, then the sequencer's trailer.
    ASSERT_EQ(s->getSize(), static_cast<int64>(692 + kSequencerTrailerBytes));
    const char* data = s->getData();
    EXPECT_EQ(std::memcmp(data, "SVRZ", 4), 0); // "ZRVS" packed big-first, stored little-endian
    int32 version = 0, count = 0;
    std::memcpy(&version, data + 4, 4);
    std::memcpy(&count, data + 8, 4);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(count, 85);
    double cutoff = 0.0;
    std::memcpy(&cutoff, data + 12 + 8 * 3, 8);
    EXPECT_EQ(cutoff, normalizedDefaults()[ParamId::Cutoff]);
    EXPECT_EQ(std::memcmp(data + 692, "QSRZ", 4), 0); // the trailer's "ZRSQ", stored the same way
    EXPECT_EQ(p->getState(nullptr), kInvalidArgument);
}

TEST(ProcessorState, RoundTripKeepsEverythingButLiveControllers) {
    std::vector<double> values = ramp(85);
    IPtr<Processor> p(new Processor, false);
    ASSERT_EQ(p->setState(streamOf(stateBytes(0x5A525653, 1, 85, values))), kResultOk);
    IPtr<MemoryStream> out(new MemoryStream, false);
    ASSERT_EQ(p->getState(out), kResultOk);
    out->seek(0, IBStream::kIBSeekSet, nullptr);
    ParamValues back{};
    ASSERT_TRUE(readProcessorState(out, back));
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const bool live = i >= 26 && i <= 29;
        EXPECT_EQ(back[i], live ? normalizedDefaults()[i] : values[i]) << i;
    }
}

TEST(ProcessorState, AcceptedVariants) {
    const ParamValues& d = normalizedDefaults();
    ParamValues v{};
    // Count 0 loads the default sound.
    ASSERT_TRUE(readProcessorState(streamOf(stateBytes(0x5A525653, 1, 0, {})), v));
    EXPECT_EQ(v, d);
    // An older, shorter layout: the rest takes defaults.
    ASSERT_TRUE(readProcessorState(streamOf(stateBytes(0x5A525653, 1, 60, ramp(60))), v));
    EXPECT_EQ(v[59], ramp(60)[59]);
    EXPECT_EQ(v[60], d[60]);
    // Out-of-range values clamp; trailing bytes are ignored; bypass is restored.
    std::vector<double> values = ramp(85);
    values[3] = 1.5;
    values[4] = -0.25;
    values[30] = 1.0;
    auto bytes = stateBytes(0x5A525653, 1, 85, values);
    bytes.insert(bytes.end(), {'x', 'y', 'z'});
    ASSERT_TRUE(readProcessorState(streamOf(bytes), v));
    EXPECT_EQ(v[3], 1.0);
    EXPECT_EQ(v[4], 0.0);
    EXPECT_EQ(v[30], 1.0);
}

TEST(ProcessorState, RejectedStreamsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> withNaN = ramp(85);
    withNaN[70] = nan;
    std::vector<double> withInf = ramp(85);
    withInf[0] = std::numeric_limits<double>::infinity();
    auto truncated = stateBytes(0x5A525653, 1, 85, ramp(85));
    truncated.resize(12 + 8 * 40 + 3);
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", std::vector<char>{'S', 'V', 'R', 'Z', 1, 0}},
        {"foreign magic", stateBytes(0x4B4E5543, 1, 85, ramp(85))},
        {"version 2", stateBytes(0x5A525653, 2, 85, ramp(85))},
        {"count 86", stateBytes(0x5A525653, 1, 86, ramp(86))},
        {"negative count", stateBytes(0x5A525653, 1, -1, ramp(85))},
        {"NaN value", stateBytes(0x5A525653, 1, 85, withNaN)},
        {"infinite value", stateBytes(0x5A525653, 1, 85, withInf)},
        {"ends inside the values", truncated},
    };
    for (const auto& c : cases) {
        IPtr<Processor> p(new Processor, false);
        IPtr<MemoryStream> before(new MemoryStream, false);
        p->getState(before);
        EXPECT_EQ(p->setState(streamOf(c.bytes)), kResultFalse) << c.what;
        IPtr<MemoryStream> after(new MemoryStream, false);
        p->getState(after);
        ASSERT_EQ(after->getSize(), before->getSize());
        EXPECT_EQ(std::memcmp(after->getData(), before->getData(), 692), 0) << c.what;
    }
    IPtr<Processor> p(new Processor, false);
    EXPECT_EQ(p->setState(nullptr), kResultFalse);
    ParamValues v{};
    EXPECT_FALSE(readProcessorState(nullptr, v));
}

TEST(ProcessorState, SetStateReachesTheEngineAtTheNextProcessAndEndsNotes) {
    test::ProcessorRig rig;
    rig.noteOn(0, 60, 0.8f);
    rig.process(32);
    ASSERT_TRUE(rig.engine().gate());
    std::vector<double> values(normalizedDefaults().begin(), normalizedDefaults().end());
    values[index(ParamId::Cutoff)] = 0.9;
    ASSERT_EQ(rig.processor->setState(streamOf(stateBytes(0x5A525653, 1, 85, values))), kResultOk);
    EXPECT_NE(rig.engine().targetValues()[ParamId::Cutoff], 0.9); // not before process
    rig.process(32);
    EXPECT_EQ(rig.engine().targetValues()[ParamId::Cutoff], 0.9);
    EXPECT_FALSE(rig.engine().gate());
}

} // namespace
} // namespace zorvane
