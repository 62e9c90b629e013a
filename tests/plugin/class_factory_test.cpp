#include "public.sdk/source/main/pluginfactory.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zorvane::test {
namespace {

using namespace Steinberg;

// Steinberg's 16-bit text: char16_t, or wchar_t on Windows.
using String16 = std::basic_string<char16>;

const FUID kAsciiClass(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kWideClass(0x55555555, 0x66666666, 0x77777777, 0x88888888);
const FUID kFailingClass(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);

// A minimal object that only answers FUnknown, counting live instances.
int gLive = 0;
class Plain : public FUnknown {
public:
    Plain() { ++gLive; }
    virtual ~Plain() { --gLive; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override {
        if (--refs == 0) {
            delete this;
            return 0;
        }
        return refs;
    }
    uint32 refs = 1;
};

FUnknown* createPlain(void*) { return new Plain; }
FUnknown* createNothing(void*) { return nullptr; }

class ClassFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = new CPluginFactory(PFactoryInfo("Vendor", "url", "mail", PFactoryInfo::kUnicode));
        const PClassInfo2 ascii(kAsciiClass.toTUID(), PClassInfo::kManyInstances, "Category A", "Ascii Class", 1,
                                "Sub|Cat", nullptr, "1.2.3", "VST 3.x");
        ASSERT_TRUE(factory->registerClass(&ascii, &createPlain));
        PClassInfoW wide(kWideClass.toTUID(), 1, "Category W", STR16("Wide \u00e9"), 0, "", nullptr, STR16("2.0"),
                         STR16("VST"));
        ASSERT_TRUE(factory->registerClass(&wide, &createPlain));
        const PClassInfo failing(kFailingClass.toTUID(), 1, "Category F", "Failing");
        ASSERT_TRUE(factory->registerClass(&failing, &createNothing));
    }
    void TearDown() override { factory->release(); }

    CPluginFactory* factory = nullptr;
};

TEST_F(ClassFactoryTest, RegistrationNeedsInfoAndCreator) {
    const PClassInfo info(kAsciiClass.toTUID(), 1, "c", "n");
    EXPECT_FALSE(factory->registerClass(&info, nullptr));
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo*>(nullptr), &createPlain));
    EXPECT_EQ(factory->countClasses(), 3);
    EXPECT_TRUE(factory->isClassRegistered(kWideClass));
    EXPECT_FALSE(factory->isClassRegistered(FUID(1, 2, 3, 4)));
}

TEST_F(ClassFactoryTest, ClassInfoInEveryVersion) {
    PFactoryInfo f;
    ASSERT_EQ(factory->getFactoryInfo(&f), kResultOk);
    EXPECT_STREQ(f.vendor, "Vendor");
    EXPECT_EQ(f.flags, PFactoryInfo::kUnicode);

    PClassInfo2 info2;
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.name, "Ascii Class");
    EXPECT_STREQ(info2.subCategories, "Sub|Cat");
    EXPECT_EQ(info2.classFlags, 1u);

    PClassInfoW infoW;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(String16(infoW.name), STR16("Ascii Class"));
    EXPECT_EQ(String16(infoW.version), STR16("1.2.3"));
    EXPECT_STREQ(infoW.category, "Category A");

    // A class described only in UTF-16 has no 8-bit description.
    ASSERT_EQ(factory->getClassInfoUnicode(1, &infoW), kResultOk);
    EXPECT_EQ(String16(infoW.name), STR16("Wide \u00e9"));
    EXPECT_EQ(factory->getClassInfo2(1, &info2), kResultFalse);
    PClassInfo info1;
    EXPECT_EQ(factory->getClassInfo(1, &info1), kResultFalse);
    ASSERT_EQ(factory->getClassInfo(2, &info1), kResultOk);
    EXPECT_STREQ(info1.name, "Failing");

    for (int32 index : {-1, 3}) {
        EXPECT_EQ(factory->getClassInfo(index, &info1), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(ClassFactoryTest, CreateInstanceHandsOverExactlyOneReference) {
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kAsciiClass.toTUID(), FUnknown::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(gLive, 1);
    EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
    EXPECT_EQ(gLive, 0);

    struct Case {
        const FUID& cid;
        const TUID& iid;
    };
    const FUID unknown(1, 2, 3, 4);
    for (const Case& c :
         {Case{kAsciiClass, Vst::IComponent::iid}, Case{unknown, FUnknown::iid}, Case{kFailingClass, FUnknown::iid}}) {
        obj = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(factory->createInstance(c.cid.toTUID(), c.iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(gLive, 0);
    }
    EXPECT_EQ(factory->createInstance(kAsciiClass.toTUID(), FUnknown::iid, nullptr), kInvalidArgument);
}

TEST_F(ClassFactoryTest, AnswersTheFactoryInterfaces) {
    for (const TUID* iid : {&IPluginFactory::iid.toTUID(), &IPluginFactory2::iid.toTUID(),
                            &IPluginFactory3::iid.toTUID(), &FUnknown::iid.toTUID()}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(*iid, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
        factory->release();
    }
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

} // namespace
} // namespace zorvane::test
