#include "host/component_handler.h"
#include "host/host_context.h"
#include "host/strings.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

namespace zorvane::host {
namespace {

using namespace Steinberg;
using Kind = RecordingComponentHandler::Kind;

TEST(RecordingComponentHandler, RecordsEveryCallInOrder) {
    RecordingComponentHandler handler;
    // Through the interfaces, as a plug-in sees the handler.
    Vst::IComponentHandler* h1 = &handler;
    auto h2 = queryAs<Vst::IComponentHandler2>(h1);
    ASSERT_TRUE(h2);
    h2->startGroupEdit();
    h1->beginEdit(3);
    h1->performEdit(3, 0.25);
    h1->endEdit(3);
    h2->finishGroupEdit();
    h2->setDirty(true);
    h1->restartComponent(Vst::kParamValuesChanged);
    auto units = queryAs<Vst::IUnitHandler>(h1);
    ASSERT_TRUE(units);
    units->notifyProgramListChange(1, 5);

    const auto calls = handler.calls();
    ASSERT_EQ(calls.size(), 8u);
    const Kind kinds[] = {
        Kind::StartGroupEdit,  Kind::BeginEdit, Kind::PerformEdit,      Kind::EndEdit,
        Kind::FinishGroupEdit, Kind::SetDirty,  Kind::RestartComponent, Kind::NotifyProgramListChange};
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].kind, kinds[i]) << i << ": " << toString(calls[i].kind);
    EXPECT_EQ(calls[2].id, 3u);
    EXPECT_EQ(calls[2].value, 0.25);
    EXPECT_EQ(calls[5].flags, 1);
    EXPECT_EQ(calls[6].flags, Vst::kParamValuesChanged);
    EXPECT_EQ(calls[7].id, 1u);
    EXPECT_EQ(calls[7].flags, 5);

    ASSERT_EQ(handler.callsOf(Kind::EndEdit).size(), 1u);
    handler.clear();
    EXPECT_TRUE(handler.calls().empty());
}

TEST(RecordingComponentHandler, AnswersOnlyItsInterfaces) {
    RecordingComponentHandler handler;
    FUnknown* unknown = static_cast<Vst::IComponentHandler*>(&handler);
    EXPECT_TRUE(queryAs<Vst::IComponentHandler>(unknown));
    EXPECT_TRUE(queryAs<FUnknown>(unknown));
    EXPECT_FALSE(queryAs<Vst::IEditController>(unknown));
    // Host-owned: releases never free it, but the count follows the plug-in.
    const uint32 before = handler.referenceCount();
    unknown->addRef();
    EXPECT_EQ(handler.referenceCount(), before + 1);
    unknown->release();
    EXPECT_EQ(handler.referenceCount(), before);
}

TEST(HostContext, NamesItselfAndCreatesMessages) {
    HostContext context;
    Vst::String128 name{};
    ASSERT_EQ(context.getName(name), kResultOk);
    EXPECT_EQ(toUtf8(name), kHostName);

    void* obj = nullptr;
    TUID messageIid;
    memcpy(messageIid, Vst::IMessage::iid.toTUID(), sizeof(TUID));
    ASSERT_EQ(context.createInstance(messageIid, messageIid, &obj), kResultTrue);
    auto message = owned(static_cast<Vst::IMessage*>(obj));
    message->setMessageID("ping");
    EXPECT_STREQ(message->getMessageID(), "ping");
    ASSERT_NE(message->getAttributes(), nullptr);
    EXPECT_EQ(message->getAttributes()->setInt("n", 5), kResultOk);

    TUID otherIid;
    memcpy(otherIid, Vst::IComponentHandler::iid.toTUID(), sizeof(TUID));
    obj = reinterpret_cast<void*>(1);
    EXPECT_NE(context.createInstance(otherIid, otherIid, &obj), kResultTrue);
    EXPECT_EQ(obj, nullptr);

    FUnknown* unknown = static_cast<Vst::IHostApplication*>(&context);
    auto support = queryAs<Vst::IPlugInterfaceSupport>(unknown);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->isPlugInterfaceSupported(Vst::IMidiMapping::iid.toTUID()), kResultTrue);
}

} // namespace
} // namespace zorvane::host
