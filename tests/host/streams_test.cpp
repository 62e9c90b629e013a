#include "host/memory_stream.h"

#include "base/source/fstreamer.h"

#include <gtest/gtest.h>

namespace zorvane::host {
namespace {

using namespace Steinberg;

TEST(MemoryStreamHelpers, ReadsBackWhatWasGivenFromTheStart) {
    Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto stream = makeMemoryStream(bytes);
    int64 pos = -1;
    ASSERT_EQ(stream->tell(&pos), kResultOk);
    EXPECT_EQ(pos, 0);

    std::uint8_t buffer[16]{};
    int32 read = 0;
    stream->read(buffer, 16, &read);
    ASSERT_EQ(read, 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), bytes);
    EXPECT_EQ(streamBytes(*stream), bytes);
}

TEST(MemoryStreamHelpers, StreamBytesSeesLittleEndianWrites) {
    auto stream = owned(new MemoryStream);
    IBStreamer out(stream, kLittleEndian);
    ASSERT_TRUE(out.writeInt32u(0x11223344));
    ASSERT_TRUE(out.writeDouble(1.0));
    Bytes expected{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(streamBytes(*stream), expected);
}

TEST(MemoryStreamHelpers, EmptyInputGivesAnEmptyStream) {
    auto stream = makeMemoryStream({});
    std::uint8_t b = 0;
    int32 read = 7;
    stream->read(&b, 1, &read);
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(streamBytes(*stream).empty());
}

TEST(BoundedStream, ShortWritesReportTheCountThatFit) {
    BoundedStream s({}, 5);
    std::uint8_t data[4]{1, 2, 3, 4};
    int32 written = -1;
    EXPECT_EQ(s.write(data, 4, &written), kResultOk);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(s.write(data, 4, &written), kResultOk);
    EXPECT_EQ(written, 1);
    EXPECT_NE(s.write(data, 4, &written), kResultOk);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(s.written(), (Bytes{1, 2, 3, 4, 1}));
}

TEST(BoundedStream, ServesContentInChunksAndSeeks) {
    BoundedStream s({10, 11, 12, 13, 14}, 0, 2);
    std::uint8_t buf[8]{};
    int32 read = 0;
    ASSERT_EQ(s.read(buf, 8, &read), kResultOk);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(buf[1], 11);
    int64 pos = 0;
    ASSERT_EQ(s.seek(-1, IBStream::kIBSeekEnd, &pos), kResultOk);
    EXPECT_EQ(pos, 4);
    ASSERT_EQ(s.read(buf, 8, &read), kResultOk);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(buf[0], 14);
    EXPECT_NE(s.read(buf, 8, &read), kResultOk);
    EXPECT_EQ(read, 0);
    EXPECT_NE(s.seek(6, IBStream::kIBSeekSet, &pos), kResultOk);
    EXPECT_NE(s.seek(-1, IBStream::kIBSeekSet, &pos), kResultOk);
}

} // namespace
} // namespace zorvane::host
