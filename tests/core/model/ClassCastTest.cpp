#include "core/model/ClassCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace class_cast_test {

namespace {

struct TBase {
    virtual ~TBase() = default;
    int Tag = 0;
};
struct TOther {
    virtual ~TOther() = default;
    int Pad[3] = {};
};
struct TTarget : TBase {};
// Below the target, and with a second base in front of the first, so that
// the target sits at an offset in the object.
struct TDeeper : TOther, TTarget {};
struct TBeside : TBase {};
// Holds the base twice: reached through the other base, the target is
// found by a cast across, not below.
struct TAcross : TBeside, TTarget {};

} // namespace

// Each class met twice, in turn and interleaved: the first of a class is
// cast dynamically, the later ones by what was seen; either way the
// pointer is the object's target part or null.
TEST(ClassCast, CastsEveryObjectAsADynamicCastWould)
{
    std::vector<std::unique_ptr<TBase>> objects;
    std::vector<bool> isTarget;
    const auto add = [&](std::unique_ptr<TBase> object, bool target) {
        object->Tag = static_cast<int>(objects.size());
        objects.push_back(std::move(object));
        isTarget.push_back(target);
    };
    for (int round = 0; round < 2; ++round) {
        add(std::make_unique<TBeside>(), false);
        add(std::make_unique<TTarget>(), true);
        add(std::make_unique<TDeeper>(), true);
        add(std::make_unique<TBase>(), false);
    }

    TClassCast<TTarget> asTarget;
    TClassCast<const TTarget> asConstTarget;
    EXPECT_EQ(asTarget(static_cast<TBase*>(nullptr)), nullptr);
    for (size_t i = 0; i < objects.size(); ++i) {
        TBase* object = objects[i].get();
        TTarget* cast = asTarget(object);
        const TTarget* constCast = asConstTarget(static_cast<const TBase*>(object));
        if (!isTarget[i]) {
            EXPECT_EQ(cast, nullptr) << i;
            EXPECT_EQ(constCast, nullptr) << i;
            continue;
        }
        ASSERT_NE(cast, nullptr) << i;
        // The same part of the same object: the base's field read through it.
        EXPECT_EQ(static_cast<TBase*>(cast), object) << i;
        EXPECT_EQ(cast->Tag, static_cast<int>(i));
        EXPECT_EQ(constCast, cast) << i;
    }
    // A deeper object's target part is not where the object starts.
    TBase* deeper = objects[2].get();
    EXPECT_NE(static_cast<void*>(asTarget(deeper)), static_cast<void*>(dynamic_cast<TDeeper*>(deeper)));
}

TEST(ClassCast, FindsTheTargetOfAnObjectReachedThroughEitherOfItsBases)
{
    TAcross first;
    TAcross second;
    TClassCast<TTarget> asTarget;
    for (TAcross* object : {&first, &second, &first}) {
        TTarget* target = object;
        // Through the target's own base, then across from the other one.
        EXPECT_EQ(asTarget(static_cast<TBase*>(target)), target);
        EXPECT_EQ(asTarget(static_cast<TBase*>(static_cast<TBeside*>(object))), target);
    }
}

} // namespace class_cast_test
