/*
 * Checks how Vector, Map and ObjectArray count references, and how ObjectFactory treats names. The
 * tests create RefProbe objects that start with one reference, owned by the test, and note their
 * name when they die. Storing a probe adds a reference per slot; once the test has released its
 * own, removal from the container destroys the probe, which shows both that and when the container
 * let go. Three of the tests also let the dying probe look back at the container it is leaving.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/ObjectArray.h"
#include "base/ObjectFactory.h"
#include "base/Vector.h"
#include "engine/base/RefProbe.h"

namespace ge {
namespace {

using test::RefProbe;
using Names = std::vector<std::string>;

class ContainersTest : public ::testing::Test {
protected:
    // The caller owns the new probe's one reference and has to release it, usually right after
    // storing the probe.
    RefProbe* make(const std::string& name) { return new RefProbe(name, &destroyed); }

    // Names in the order of destruction. Probes write here when they die, so those from make must
    // be gone before the fixture is.
    Names destroyed;
};

TEST_F(ContainersTest, VectorRetainsWhatEntersAndReleasesWhatLeaves) {
    RefProbe* a = make("a");
    RefProbe* b = make("b");
    RefProbe* c = make("c");
    {
        Vector<RefProbe*> v;
        v.pushBack(a);
        v.pushBack(b);
        v.pushBack(a);
        v.pushBack(c);
        c->release();  // the vector now holds c's only reference
        // One reference is the test's own, and the two slots holding a add one each.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        EXPECT_EQ(v.getIndex(c), 3);
        {
            Vector<RefProbe*> copy(v);
            EXPECT_EQ(a->getReferenceCount(), 5u);
            // The source grows while it is being read, so exactly the four original elements must
            // be appended. The copy then holds a four times, which with the three earlier
            // references makes 7.
            copy.pushBack(copy);  // appending a vector to itself
            EXPECT_EQ(copy.size(), 8);
            EXPECT_EQ(a->getReferenceCount(), 7u);
        }
        EXPECT_EQ(a->getReferenceCount(), 3u);

        // Turns a, b, a, c into b, a, c.
        v.eraseObject(a);  // the first occurrence only, released once
        EXPECT_EQ(a->getReferenceCount(), 2u);
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v.at(0), b);
        EXPECT_EQ(v.at(1), a);

        // erase returns the position after the removed element, which is now a at index 0.
        auto next = v.erase(0);
        EXPECT_EQ(*next, a);
        EXPECT_EQ(b->getReferenceCount(), 1u);

        // Gives a, c, a, so the removal of all occurrences must give back two references and leave
        // c alone.
        v.pushBack(a);
        v.eraseObject(a, true);  // both occurrences
        EXPECT_EQ(a->getReferenceCount(), 1u);
        v.eraseObject(a);  // absent: nothing
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(v.size(), 1);

        // Puts back an element that the test still owns, so the vector's destructor meets both one
        // that survives (b) and one that dies (c).
        v.pushBack(b);
        EXPECT_TRUE(destroyed.empty());
    }
    // Destruction gave back the vector's references: c's was the last.
    EXPECT_EQ(destroyed, Names{"c"});
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(ContainersTest, VectorClearReleasesInOrder) {
    Vector<RefProbe*> v(4);
    for (const char* name : {"x", "y", "z"}) {
        RefProbe* p = make(name);
        v.pushBack(p);
        p->release();
    }
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(destroyed, (Names{"x", "y", "z"}));
}

TEST_F(ContainersTest, MapRetainsValuesAndReleasesReplacedOnes) {
    RefProbe* a = make("a");
    RefProbe* b = make("b");
    {
        Map<std::string, RefProbe*> m;
        m.insert("k", a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(m.at("k"), a);
        EXPECT_EQ(m.at("missing"), nullptr);

        m.insert("k", b);  // replaces a, which is released
        EXPECT_EQ(a->getReferenceCount(), 1u);
        b->release();  // the map holds b's only reference
        // Releasing the old value before retaining the new one would destroy b here, since the
        // map's reference is the last.
        m.insert("k", b);  // the same object again must survive
        ASSERT_TRUE(destroyed.empty());
        EXPECT_EQ(b->getReferenceCount(), 1u);
        EXPECT_EQ(m.size(), 1);

        m.insert("other", a);
        {
            Map<std::string, RefProbe*> copy(m);
            EXPECT_EQ(a->getReferenceCount(), 3u);
        }
        EXPECT_EQ(a->getReferenceCount(), 2u);

        EXPECT_TRUE(m.erase("k"));
        EXPECT_EQ(destroyed, Names{"b"});
        EXPECT_FALSE(m.erase("k"));

        Map<const Ref*, RefProbe*> byPointer;
        byPointer.insert(a, a);
        EXPECT_EQ(byPointer.at(a), a);
        byPointer.clear();
        // The two left are the test's own and the one stored under "other"; using a as a key must
        // leave no reference behind.
        EXPECT_EQ(a->getReferenceCount(), 2u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

// Every removal takes the element out before releasing it, so a destructor
// that looks at the container sees it without the element.
struct Seen {
    // Both defaults fail the checks, so a destructor that never ran cannot pass as a correct
    // removal.
    std::ptrdiff_t size = -1;
    bool stillThere = true;
};

TEST_F(ContainersTest, VectorRemovalsTakeTheElementOutBeforeReleasing) {
    struct Case {
        const char* name;
        std::function<void(Vector<RefProbe*>&, RefProbe*, RefProbe*)> remove;
        // The size the victim's destructor must see in a vector of other and victim. It is 2 for
        // replace, because the new element already fills the slot, and 0 for the range erase and
        // clear, which empty the vector before releasing anything.
        std::ptrdiff_t sizeSeen;
    } cases[] = {
        {"erase index", [](auto& v, auto*, auto*) { v.erase(1); }, 1},
        {"erase iterator", [](auto& v, auto*, auto*) { v.erase(v.begin() + 1); }, 1},
        {"erase range", [](auto& v, auto*, auto*) { v.erase(v.begin(), v.end()); }, 0},
        {"eraseObject", [](auto& v, auto* victim, auto*) { v.eraseObject(victim); }, 1},
        {"eraseObject all", [](auto& v, auto* victim, auto*) { v.eraseObject(victim, true); }, 1},
        {"popBack", [](auto& v, auto*, auto*) { v.popBack(); }, 1},
        {"replace", [](auto& v, auto*, auto* other) { v.replace(1, other); }, 2},
        {"clear", [](auto& v, auto*, auto*) { v.clear(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<RefProbe*> v;
        RefProbe* other = make("other");
        RefProbe* victim = make("victim");
        Seen seen;
        victim->onDestroy = [&] {
            seen.size = v.size();
            seen.stillThere = v.contains(victim);
        };
        v.pushBack(other);
        v.pushBack(victim);
        // Leaves the vector with the last reference, so the hook runs inside c.remove, while v and
        // seen are still alive.
        victim->release();
        c.remove(v, victim, other);
        EXPECT_EQ(seen.size, c.sizeSeen);
        EXPECT_FALSE(seen.stillThere);
        // Held until now so that other could not die during the removal and only the victim's
        // destructor reported.
        other->release();
    }
}

TEST_F(ContainersTest, MapRemovalsTakeTheValueOutBeforeReleasing) {
    using StringMap = Map<std::string, RefProbe*>;
    struct Case {
        const char* name;
        std::function<void(StringMap&, RefProbe*)> remove;
        // For "insert over" the size is 1: the old entry is already out and the new one not yet in
        // when the victim is released. Vector's replace differs here and shows the full size.
        std::ptrdiff_t sizeSeen;
    } cases[] = {
        {"erase key", [](StringMap& m, RefProbe*) { m.erase("victim"); }, 1},
        {"erase iterator", [](StringMap& m, RefProbe*) { m.erase(m.find("victim")); }, 1},
        {"insert over", [](StringMap& m, RefProbe* other) { m.insert("victim", other); }, 1},
        {"clear", [](StringMap& m, RefProbe*) { m.clear(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringMap m;
        RefProbe* other = make("other");
        RefProbe* victim = make("victim");
        Seen seen;
        victim->onDestroy = [&] {
            seen.size = m.size();
            // keys(victim) lists the keys that map to this value, so an empty list means the map
            // no longer holds it.
            seen.stillThere = !m.keys(victim).empty();
        };
        m.insert("other", other);
        m.insert("victim", victim);
        victim->release();
        c.remove(m, other);
        EXPECT_EQ(seen.size, c.sizeSeen);
        EXPECT_FALSE(seen.stillThere);
        other->release();
    }
}

TEST_F(ContainersTest, ObjectArrayGrowsByDoublingAndKeepsReferences) {
    ObjectArray* arr = ObjectArray::create(0);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->num, 0);
    // A requested capacity of 0 is raised to 7, and the unused slots start out null.
    ASSERT_EQ(arr->max, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(arr->arr[i], nullptr);

    std::vector<RefProbe*> probes;
    // Seven more elements just fit into the empty array, so the capacity must still be 7 after the
    // loop.
    ASSERT_TRUE(arr->ensureExtraCapacity(7));
    for (int i = 0; i < 7; ++i) {
        probes.push_back(make("p" + std::to_string(i)));
        ASSERT_TRUE(arr->append(probes.back()));
        probes.back()->release();  // the array holds the only reference
    }
    EXPECT_EQ(arr->max, 7);
    // 7 used and 1 extra exceed the capacity of 7, which doubles to 14.
    ASSERT_TRUE(arr->ensureExtraCapacity(1));
    EXPECT_EQ(arr->max, 14);
    probes.push_back(make("p7"));
    arr->append(probes.back());
    probes.back()->release();
    EXPECT_EQ(arr->num, 8);

    EXPECT_EQ(arr->indexOf(probes[5]), 5);
    RefProbe stranger;
    EXPECT_FALSE(arr->contains(&stranger));

    // Without release the reference passes to the caller and the tail moves down.
    arr->removeAt(2, false);
    EXPECT_EQ(probes[2]->getReferenceCount(), 1u);
    EXPECT_EQ(arr->num, 7);
    // The elements from index 3 to 7 have each moved down by one, so p3 is now at 2 and p7 at 6.
    EXPECT_EQ(arr->arr[2], probes[3]);
    EXPECT_EQ(arr->arr[6], probes[7]);
    EXPECT_TRUE(destroyed.empty());
    // removeAt with false passed the array's reference on, so the test has to release it, and p2
    // dies here.
    probes[2]->release();

    arr->removeAt(0, true);
    EXPECT_EQ(destroyed, (Names{"p2", "p0"}));
    arr->removeAt(7, true);  // out of range: nothing
    EXPECT_EQ(arr->num, 6);

    // Destruction releases from the last element to the first.
    ObjectArray::destroy(&arr);
    // destroy takes the address of the pointer and sets it to null, which is what makes the
    // repeated call below harmless.
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(destroyed, (Names{"p2", "p0", "p7", "p6", "p5", "p4", "p3", "p1"}));
    ObjectArray::destroy(&arr);  // null: nothing
}

TEST_F(ContainersTest, ObjectArrayAppendGrowsWhenTheCallerMadeNoRoom) {
    ObjectArray* arr = ObjectArray::create(1);
    ASSERT_EQ(arr->max, 1);
    RefProbe* p = make("p");
    EXPECT_TRUE(arr->append(p));
    // The array is full and nobody called ensureExtraCapacity, so append itself doubles the
    // capacity from 1 to 2.
    EXPECT_TRUE(arr->append(p));
    EXPECT_EQ(arr->max, 2);
    EXPECT_EQ(arr->arr[1], p);
    EXPECT_EQ(p->getReferenceCount(), 3u);
    ObjectArray::destroy(&arr);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
}

TEST_F(ContainersTest, ObjectArrayRemovalsTakeTheElementOutBeforeReleasing) {
    for (bool removeAll : {false, true}) {
        SCOPED_TRACE(removeAll ? "removeAll" : "removeAt");
        ObjectArray* arr = ObjectArray::create(4);
        RefProbe* other = make("other");
        RefProbe* victim = make("victim");
        Seen seen;
        victim->onDestroy = [&] {
            seen.size = arr->num;
            seen.stillThere = arr->contains(victim);
        };
        arr->append(other);
        arr->append(victim);
        victim->release();
        if (removeAll) {
            arr->removeAll();
        } else {
            arr->removeAt(1, true);
        }
        // The count is 1 for removeAll too. It works from the last element back, so other is still
        // stored when the victim dies, whereas clear on Vector and Map already shows 0.
        EXPECT_EQ(seen.size, 1);
        EXPECT_FALSE(seen.stillThere);
        ObjectArray::destroy(&arr);
        other->release();
    }
}

Ref* makeFirst() { return new RefProbe("first"); }
Ref* makeSecond() { return new RefProbe("second"); }

TEST(ObjectFactoryTest, KeepsTheFirstRegistrationOfAName) {
    // This constructor registers the type by itself. The default one does not, so the second entry
    // is filled in by hand and passed to registerType.
    ObjectFactory::TypeInfo registered("ObjectFactoryTest.Widget", &makeFirst);
    ObjectFactory::TypeInfo later;
    later._class = "ObjectFactoryTest.Widget";
    later._fun = &makeSecond;
    ObjectFactory::getInstance()->registerType(later);

    Ref* made = ObjectFactory::getInstance()->createObject("ObjectFactoryTest.Widget");
    ASSERT_NE(made, nullptr);
    // The name tells which function ran. The cast holds because both of them create a RefProbe.
    EXPECT_EQ(static_cast<RefProbe*>(made)->name(), "first");
    // createObject passes the new object's reference to the caller, who must release it.
    made->release();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ObjectFactoryTest.Unknown"), nullptr);
}

}  // namespace
}  // namespace ge
