/*
 * Pins down how reference-counted objects live and die: counting by hand, deferred release through
 * autorelease pools, the notice given to a script engine, and holding through RefPtr. Many tests
 * use probes that append their name to a list when destroyed, so the list shows both whether and
 * in what order objects went. The pool manager and the script engine manager are shared by the
 * whole process, so tests that use them destroy the instance before and after their work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineManager.h"
#include "engine/base/RefProbe.h"

namespace ge {
namespace {

using test::RefProbe;
using Names = std::vector<std::string>;

TEST(RefTest, CountsFromOneAndDeletesAtZero) {
    Names destroyed;
    auto* probe = new RefProbe("a", &destroyed);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->retain();
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    probe->release();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    probe->release();
    EXPECT_EQ(destroyed, Names{"a"});
}

// The IDs are consecutive only because no other counted object is created between these three.
TEST(RefTest, IdsGrowByOnePerObject) {
    RefProbe first;
    RefProbe second;
    RefProbe third;
    EXPECT_GT(first.getID(), 0u);
    EXPECT_EQ(second.getID(), first.getID() + 1);
    EXPECT_EQ(third.getID(), first.getID() + 2);
    EXPECT_EQ(first.getScriptID(), 0);
    EXPECT_EQ(first.getScriptObject(), nullptr);
}

TEST(RefTest, IdsStayUniqueAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<unsigned>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own inner list, and the outer vector already has its
        // full size, so no lock is needed. The probes are temporaries that die at once; their IDs
        // must still not be handed out again, which gives 4 * 2000 = 8000 distinct values.
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) ids[t].push_back(RefProbe().getID());
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<unsigned> unique;
    for (const auto& list : ids) unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), size_t{kThreads * kPerThread});
}

// Count and ID belong to the object, not to its value: neither copy construction nor assignment
// carries over the original's count of 2.
TEST(RefTest, CopyIsANewObject) {
    RefProbe original;
    original.retain();
    RefProbe copy(original);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_NE(copy.getID(), original.getID());
    copy = original;
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    // Brings the count from 2 back to 1. It must not reach zero here, since that would delete an
    // object living on the stack.
    original.release();
}

// Each test starts and ends without a pool manager. TearDown runs before the fixture's members are
// destroyed, so probes released there can still write to the list of names.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { PoolManager::destroyInstance(); }
    void TearDown() override { PoolManager::destroyInstance(); }

    // Asks for the current pool on every call, because creating or deleting a pool changes which
    // one that is.
    AutoreleasePool* pool() { return PoolManager::getInstance()->getCurrentPool(); }
    RefProbe* make(const std::string& name) { return new RefProbe(name, &destroyed); }

    Names destroyed;
};

TEST_F(PoolTest, FirstUseMakesTheOneNamedPool) {
    AutoreleasePool* first = pool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "ge autorelease pool");

    // A new pool becomes current; its destruction leaves the first one on top.
    auto* inner = new AutoreleasePool("inner");
    EXPECT_EQ(pool(), inner);
    make("x")->autorelease();
    EXPECT_TRUE(destroyed.empty());
    // Deleting a pool releases what it still holds, so "x" goes here without a clear.
    delete inner;
    EXPECT_EQ(destroyed, Names{"x"});
    EXPECT_EQ(pool(), first);
}

TEST_F(PoolTest, ClearReleasesOncePerEntryInOrder) {
    RefProbe* a = make("a");
    RefProbe* b = make("b");
    RefProbe* c = make("c");
    RefProbe* kept = make("kept");
    RefProbe* twice = make("twice");

    EXPECT_EQ(a->autorelease(), a);
    EXPECT_EQ(a->getReferenceCount(), 1u);  // the reference passes to the pool
    kept->autorelease();
    kept->retain();
    // The count rises to 2 to match the two entries made below. The pool then holds a, kept,
    // twice, b, twice, c: the first entry for "twice" only lowers its count to 1 and the second,
    // after "b", destroys it.
    twice->retain();
    twice->autorelease();
    b->autorelease();
    twice->autorelease();
    c->autorelease();

    EXPECT_TRUE(destroyed.empty());  // nothing goes before the clear
    pool()->clear();
    EXPECT_EQ(destroyed, (Names{"a", "b", "twice", "c"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);

    pool()->clear();  // empty now: nothing more
    EXPECT_EQ(destroyed.size(), 4u);
    kept->release();
}

// Objects autoreleased by destructors that run during a clear are released by
// that same clear, after the entries already there; nothing is lost.
TEST_F(PoolTest, ObjectsAutoreleasedDuringClearGoInTheSamePass) {
    RefProbe* first = make("first");
    // Runs inside the destructor of "first", while the pool is in the middle of its clear.
    first->onDestroy = [this] {
        RefProbe* child = make("child");
        child->onDestroy = [this] { make("grandchild")->autorelease(); };
        child->autorelease();
        // Enough entries that the list is reallocated during the pass.
        for (int i = 0; i < 400; ++i) make("late")->autorelease();
        pool()->clear();  // a nested clear must not disturb the pass
    };
    first->autorelease();
    for (int i = 0; i < 10; ++i) make("filler")->autorelease();

    pool()->clear();
    // One first, 10 fillers, one child, 400 late and one grandchild make 413. The grandchild is
    // last because it is added only when the child dies, by which time all the late entries are
    // queued.
    ASSERT_EQ(destroyed.size(), 413u);
    EXPECT_EQ(destroyed[0], "first");
    EXPECT_EQ(destroyed[10], "filler");
    EXPECT_EQ(destroyed[11], "child");
    EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "late"), 400);
    EXPECT_EQ(destroyed.back(), "grandchild");

    pool()->clear();  // every entry went in the pass before
    EXPECT_EQ(destroyed.size(), 413u);
}

TEST_F(PoolTest, DestroyInstanceReleasesEntriesAndStartsAfresh) {
    make("a")->autorelease();
    make("b")->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(destroyed, (Names{"a", "b"}));

    make("c")->autorelease();  // recreates the manager and its pool
    EXPECT_EQ(pool()->getName(), "ge autorelease pool");
    pool()->clear();
    EXPECT_EQ(destroyed.back(), "c");
}

// Records the objects it is asked to remove. Its own deletion is reported through a pointer,
// because the manager deletes it and the test could not look inside it afterwards.
class FakeScriptEngine : public ScriptEngineProtocol {
public:
    FakeScriptEngine(ScriptType type, std::vector<Ref*>* removed, bool* deleted)
        : _type(type), _removed(removed), _deleted(deleted) {}
    ~FakeScriptEngine() override { *_deleted = true; }
    ScriptType getScriptType() override { return _type; }
    void removeScriptObjectByObject(Ref* object) override { _removed->push_back(object); }
    // Returning true lets the caller tell that the event reached an engine.
    bool handleNodeEvent(Node*, ScriptNodeEvent) override { return true; }

private:
    ScriptType _type;
    std::vector<Ref*>* _removed;
    bool* _deleted;
};

// With an engine installed, it is asked about a dying object if that object has a nonzero script
// ID, or if the engine is of the Javascript type whatever the ID. Lua with ID 0 is therefore not
// asked.
TEST(ScriptEngineManagerTest, DestructionAsksTheEngineOnlyWhenItShould) {
    struct Case {
        bool installed;
        ScriptType type;
        int scriptID;
        bool asked;
    } cases[] = {
        {false, kScriptTypeNone, 0, false},
        {false, kScriptTypeNone, 5, false},
        {true, kScriptTypeNone, 0, false},
        {true, kScriptTypeLua, 0, false},
        {true, kScriptTypeNone, 5, true},
        {true, kScriptTypeJavascript, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "installed " << c.installed << " type " << c.type
                                        << " id " << c.scriptID);
        std::vector<Ref*> removed;
        bool deleted = false;
        // Drops an engine left by an earlier row or test, which would otherwise spoil the rows
        // that expect none.
        ScriptEngineManager::destroyInstance();
        if (c.installed) {
            ScriptEngineManager::getInstance()->setScriptEngine(
                new FakeScriptEngine(c.type, &removed, &deleted));
        }
        auto* probe = new RefProbe();
        probe->setScriptID(c.scriptID);
        probe->release();
        // The probe is already destroyed here, so only its address may be compared.
        EXPECT_EQ(removed, c.asked ? std::vector<Ref*>{probe} : std::vector<Ref*>{});

        EXPECT_EQ(ScriptEngineManager::sendNodeEventChecked(nullptr, kNodeOnEnter), c.installed);
        ScriptEngineManager::destroyInstance();
        EXPECT_EQ(deleted, c.installed);
        EXPECT_EQ(ScriptEngineManager::getInstalledEngine(), nullptr);
    }
}

TEST(RefPtrTest, HoldsOneReference) {
    Names destroyed;
    auto* probe = new RefProbe("p", &destroyed);
    {
        RefPtr<RefProbe> holder(probe);
        EXPECT_EQ(probe->getReferenceCount(), 2u);
        RefPtr<RefProbe> copy = holder;
        EXPECT_EQ(probe->getReferenceCount(), 3u);
        // A move hands over the reference instead of adding one, so the count stays at 3 and the
        // source becomes empty.
        RefPtr<RefProbe> moved(std::move(copy));
        EXPECT_EQ(probe->getReferenceCount(), 3u);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved, holder);
        moved.reset();
        EXPECT_EQ(probe->getReferenceCount(), 2u);

        holder = std::move(holder);  // self-move keeps the reference
        holder.reset(probe);         // re-setting the held object keeps it alive
        EXPECT_EQ(probe->getReferenceCount(), 2u);
        EXPECT_EQ(holder->name(), "p");
    }
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());

    // The last holder destroys the object; a moved-into holder releases its old one.
    RefPtr<RefProbe> last(probe);
    // Gives up the reference from new, leaving the holder as sole owner. The same is done for "q"
    // below, so each object dies with its holder's reference.
    probe->release();
    RefPtr<RefProbe> other(new RefProbe("q", &destroyed));
    other->release();
    last = std::move(other);
    EXPECT_EQ(destroyed, Names{"p"});
    last = nullptr;
    EXPECT_EQ(destroyed, (Names{"p", "q"}));
}

}  // namespace
}  // namespace ge
