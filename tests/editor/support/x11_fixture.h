#pragma once

// gtest before Xlib: Xlib's None and Bool macros would break gtest's own names.
#include <gtest/gtest.h>

#include "x11_client.h"
#include "x11_server.h"

#include <memory>

namespace zorvane::test {

// Every suite of window tests runs against an Xvfb of its own and each test talks
// to it through its own client connection. Without Xvfb every test fails, saying why.
class X11ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TolerantXErrors::install();
        server() = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server().reset(); }

    void SetUp() override {
        ASSERT_TRUE(server() && server()->running()) << (server() ? server()->error() : "no X server");
        client = std::make_unique<XClient>();
        ASSERT_NE(client->display(), nullptr) << "cannot connect to " << server()->display();
    }

    static std::unique_ptr<XvfbServer>& server() {
        static std::unique_ptr<XvfbServer> s;
        return s;
    }

    std::unique_ptr<XClient> client;
};

} // namespace zorvane::test
