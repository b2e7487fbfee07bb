// The lists find objects by ID through an index; these tests hold it to a
// plain walk of the list (First/Next, which never uses the index) after
// every step of a table of edit sequences.

#include "core/entities/Block2D.h"
#include "core/entities/Container2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/Line2D.h"
#include "core/entities/SourceBlock2D.h"
#include "core/file/DocumentFile.h"
#include "core/file/Stream.h"
#include "core/file/UndoRedo.h"
#include "core/model/CADSysException.h"
#include "core/model/ObjectIdIndex.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/support/RecordingSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace object_index_test {

namespace {

// The X of the line tells objects apart; the ID is passed on as given, and -1 is the form with no
// ID.
std::unique_ptr<TLine2D> Line(double x, int32_t id = -1)
{
    return std::make_unique<TLine2D>(id, TPoint2D{x, 0.0, 1.0}, TPoint2D{x, 1.0, 1.0});
}

// Every ID that could matter for the list (present ones, one past each end
// and the IDs the sequence ever used) looked up through the index, and the
// answer compared with the first object of that ID on a walk from the head.
// Lists of containers and source blocks are checked in turn.
void ExpectIndexExact(TGraphicObjList& list, const std::vector<int32_t>& everUsed, const std::string& where)
{
    // emplace does not overwrite a key, so for a shared ID this keeps the first object on the
    // walk, the one Find must return.
    std::map<int32_t, TGraphicObject*> firstOf;
    // Children of containers are collected during the walk and checked after it, each list on its
    // own.
    std::vector<TGraphicObjList*> inner;
    {
        TGraphicObjIterator it = list.GetIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            firstOf.emplace(object->ID(), object);
            EXPECT_TRUE(list.Holds(*object)) << where << ": object of ID " << object->ID();
            if (auto* container = dynamic_cast<TContainer2D*>(object))
                inner.push_back(&container->Objects());
        }
    }
    std::vector<int32_t> ids = everUsed;
    for (const auto& [id, object] : firstOf)
        ids.push_back(id);
    // The guards keep the ends of the range from overflowing. For the IDs {0, 3}, this adds -1 and
    // 4, which must both be absent.
    if (!firstOf.empty() && firstOf.begin()->first > INT32_MIN)
        ids.push_back(firstOf.begin()->first - 1);
    if (!firstOf.empty() && firstOf.rbegin()->first < INT32_MAX)
        ids.push_back(firstOf.rbegin()->first + 1);
    for (const int32_t id : ids) {
        const auto found = firstOf.find(id);
        // An ID that no object holds now, deleted ones included, must give null.
        TGraphicObject* expected = found == firstOf.end() ? nullptr : found->second;
        EXPECT_EQ(list.Find(id), expected) << where << ": ID " << id;
        TGraphicObjIterator it = list.GetIterator();
        // The search of an iterator must agree with Find.
        EXPECT_EQ(it.Search(id), expected) << where << ": search for ID " << id;
    }
    for (TGraphicObjList* children : inner)
        ExpectIndexExact(*children, {}, where + " (children)");
}

// A drawing with its entity tree and undo journal, and every ID a sequence
// has used.
struct IndexSequence {
    IndexSequence()
    {
        RegisterEntityClasses();
        // The document works with a recording tree, which this fixture owns.
        Doc.SetTreeGeo(&Tree);
    }

    void Check(const std::string& where)
    {
        ExpectIndexExact(Doc.Objects(), Used, where);
        ExpectIndexExact(Doc.SourceBlocks(), Used, where + " (source blocks)");
        for (const int32_t id : Used) {
            // A lookup through the document must match a Find on its object list, also for IDs
            // that are no longer in use.
            TGraphicObject* viaDocument = Doc.GetObjectByID(id);
            EXPECT_EQ(viaDocument, Doc.Objects().Find(id)) << where << ": document lookup of ID " << id;
        }
    }
    TGraphicObject* Add(int32_t id = -1, double x = 0.0)
    {
        TGraphicObject* added = Doc.AddObject(id, Line(x));
        // The assigned ID is recorded, so that after it is deleted it is still checked to give
        // null.
        Used.push_back(added->ID());
        return added;
    }
    void Delete(int32_t id)
    {
        // The delete is journaled while the object still exists, and only then carried out, so
        // that a later Undo can bring it back.
        Journal.AddUndo(TUndoKind::Delete, std::vector<int32_t>{id});
        Doc.DeleteObject(id);
    }
    std::vector<uint8_t> Saved()
    {
        // The bytes of a save, used below to load and to merge the same document.
        TMemoryStream stream;
        Doc.SaveToStream(stream);
        return stream.Data();
    }

    TQV_01Cmp2D Doc;
    kbtest::TRecordingGeoTree Tree;
    // Members start in the order they are declared, so Doc exists before the journal is built from
    // it.
    TUndoRedo Journal{Doc};
    std::vector<int32_t> Used;
};

TEST(ObjectIndex, StaysExactThroughEverySequence)
{
    using TStep = std::function<void(IndexSequence&)>;
    struct Sequence {
        const char* name;
        std::vector<TStep> steps;
    };
    // On a fresh document these six adds take the IDs 0 to 5, which the later steps delete and
    // search by.
    const auto addSome = [](IndexSequence& f) {
        for (int i = 0; i < 6; ++i)
            f.Add(-1, i);
    };
    // Each sequence is a named list of steps; the index is checked after every one of them.
    const std::vector<Sequence> sequences = {
        {"adds with and without IDs, a given ID past the next",
         {addSome, [](IndexSequence& f) { f.Add(40); }, [](IndexSequence& f) { f.Add(-1); }}},
        {"a shared ID: the first from the head wins, then the next",
         {addSome, [](IndexSequence& f) { f.Add(2, 9.0); }, [](IndexSequence& f) { f.Doc.DeleteObject(2); },
          [](IndexSequence& f) { f.Doc.DeleteObject(2); }}},
        {"deletes of head, middle and tail, then all, then new IDs from 0",
         {addSome, [](IndexSequence& f) { f.Delete(0); }, [](IndexSequence& f) { f.Delete(3); },
          [](IndexSequence& f) { f.Delete(5); }, [](IndexSequence& f) { f.Doc.DeleteAllObjects(); }, addSome}},
        {"undo of deletes re-adds under the old IDs at the tail",
         {addSome, [](IndexSequence& f) { f.Delete(1); }, [](IndexSequence& f) { f.Delete(4); },
          [](IndexSequence& f) { f.Journal.Undo(); }, [](IndexSequence& f) { f.Journal.Undo(); },
          [](IndexSequence& f) { f.Delete(1); }}},
        {"undo of new objects deletes them",
         {addSome,
          [](IndexSequence& f) {
              const int32_t a = f.Add()->ID();
              const int32_t b = f.Add()->ID();
              // Both new objects are journaled as one record, so one Undo deletes both.
              f.Journal.AddUndo(TUndoKind::NewObjects, std::vector<int32_t>{a, b});
          },
          [](IndexSequence& f) { f.Journal.Undo(); }}},
        {"an exclusive walk deletes and unlinks",
         {addSome,
          [](IndexSequence& f) {
              TExclusiveGraphicObjIterator it = f.Doc.ObjectsExclusiveIterator();
              // Search moves the iterator onto the object of ID 2, which DeleteCurrent then frees.
              it.Search(2);
              it.DeleteCurrent();
              it.Search(5);
              // RemoveCurrent unlinks object 5 and hands it back rather than freeing it; it is
              // freed when taken goes out of scope.
              std::unique_ptr<TGraphicObject> taken = it.RemoveCurrent();
              EXPECT_EQ(taken->ID(), 5);
          }}},
        {"load replaces, merge appends",
         {addSome, [](IndexSequence& f) { f.Delete(2); },
          [](IndexSequence& f) {
              const std::vector<uint8_t> bytes = f.Saved();
              TMemoryStream load(bytes);
              // The first read replaces the objects, and the second appends the same bytes;
              // Partial false means both were read in full.
              EXPECT_FALSE(f.Doc.LoadFromStream(load, false).Partial);
              TMemoryStream merge(bytes);
              EXPECT_FALSE(f.Doc.LoadFromStream(merge, true).Partial);
              // The merge assigns IDs to the appended objects, so every ID from 0 to 11 is looked
              // up.
              for (int32_t id = 0; id < 12; ++id)
                  f.Used.push_back(id);
          },
          [](IndexSequence& f) { f.Delete(7); }}},
        {"containers and source blocks with their children",
         {[](IndexSequence& f) {
              std::vector<std::unique_ptr<TObject2D>> children;
              // The children share the ID 1, and each child's X equals its ID.
              for (int32_t id : {0, 1, 1, 2})
                  children.push_back(Line(id, id));
              f.Used.push_back(f.Doc.AddObject(-1, std::make_unique<TContainer2D>(0, std::move(children)))->ID());
          },
          [](IndexSequence& f) {
              std::vector<std::unique_ptr<TObject2D>> children;
              children.push_back(Line(0.0, 3));
              TSourceBlock2D* source =
                  f.Doc.AddSourceBlock(std::make_unique<TSourceBlock2D>(0, std::move(children), "BLK"));
              // The block object sits in the object list, while its source sits in the list of
              // source blocks, which is checked on its own.
              f.Used.push_back(f.Doc.AddObject(-1, std::make_unique<TBlock2D>(0, source))->ID());
              // A spare source block under the given ID 7, deleted by a later step.
              f.Doc.AddSourceBlockWithID(
                  7, std::make_unique<TSourceBlock2D>(0, std::vector<std::unique_ptr<TObject2D>>{}, "SPARE"));
          },
          [](IndexSequence& f) {
              auto* container = dynamic_cast<TContainer2D*>(f.Doc.GetObjectByID(0));
              ASSERT_NE(container, nullptr);
              // This deletes the first child of ID 1 from the head, and another line then takes
              // the ID 1 at the tail of the children.
              container->Objects().Delete(1);
              container->Objects().Add(Line(5.0, 1));
          },
          [](IndexSequence& f) { f.Doc.DeleteSourceBlock(7); }, [](IndexSequence& f) { f.Delete(1); },
          [](IndexSequence& f) { f.Journal.Undo(); }, addSome}},
    };
    for (const Sequence& sequence : sequences) {
        // Every sequence starts from a new document, so IDs begin again at 0.
        IndexSequence f;
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            sequence.steps[i](f);
            f.Check(std::string(sequence.name) + ", step " + std::to_string(i + 1));
        }
        // The same steps with no lookup between them but their own: what
        // the index holds at the end does not depend on being asked before.
        IndexSequence late;
        for (const TStep& step : sequence.steps)
            step(late);
        late.Check(std::string(sequence.name) + ", looked up only at the end");
    }
}

TEST(ObjectIndex, AReferenceListRemovesThatVeryObjectAmongSharedIDs)
{
    TGraphicObjList owner;
    TLine2D* a = owner.Add(Line(0.0, 4));
    TLine2D* b = owner.Add(Line(1.0, 4));
    TLine2D* c = owner.Add(Line(2.0, 5));
    TGraphicObjList selection;
    selection.SetOwnsObjects(false);
    // The selection does not own these objects; it lists a and b, which share the ID 4.
    for (TGraphicObject* object : {static_cast<TGraphicObject*>(a), static_cast<TGraphicObject*>(b)})
        selection.AddReference(*object);
    EXPECT_TRUE(selection.Holds(*b));
    EXPECT_FALSE(selection.Holds(*c));
    // c is not in the selection, so removing it reports false.
    EXPECT_FALSE(selection.Remove(*c));
    {
        TGraphicObjIterator it = selection.GetIterator();
        // While an iterator is open, a removal is refused and throws.
        EXPECT_THROW(selection.Remove(*b), ECADListBlocked);
    }
    // The removal takes out b itself, not just any object of the ID 4.
    EXPECT_TRUE(selection.Remove(*b));
    EXPECT_FALSE(selection.Holds(*b));
    EXPECT_EQ(selection.Find(4), a) << "the other object of the shared ID stays";
    EXPECT_EQ(owner.Count(), 3) << "a list of references frees nothing";
    EXPECT_TRUE(owner.Remove(*a));
    // With a gone, b becomes the first object of the ID 4 in the owner.
    EXPECT_EQ(owner.Find(4), b);
    ExpectIndexExact(owner, {4, 5}, "after the owner's removal");
}

TEST(ObjectIndex, RefusedAddKeepsTheObjectsIDAndTheIndex)
{
    TGraphicObjList list;
    list.Add(Line(0.0, 1));
    auto object = Line(1.0, 5);
    {
        TGraphicObjIterator it = list.GetIterator();
        // The add is refused while the iterator is open.
        EXPECT_THROW(list.Add(std::move(object), 9), ECADListBlocked);
    }
    // The test expects the refused Add to leave the object in place, so it can be added again
    // below.
    EXPECT_EQ(object->ID(), 5) << "a refused add sets no ID";
    EXPECT_EQ(list.Find(9), nullptr);
    TLine2D* added = list.Add(std::move(object), 9);
    EXPECT_EQ(added->ID(), 9);
    EXPECT_EQ(list.Find(9), added);
    // The ID given to Add replaces the object's own, so the ID 5 names nothing.
    EXPECT_EQ(list.Find(5), nullptr);
}

// The handles of one ID come back in the order they were inserted, through
// erases of the first, a middle and the last one and inserts between: the
// list finds the first object of a shared ID by it.
TEST(ObjectIndex, HandlesOfOneIDComeBackInTheOrderOfTheirInsertion)
{
    struct TStep {
        bool Insert;
        int Handle;
        std::vector<int> Expected;
    };
    // Each step is {insert or erase, handle, handles expected for the ID 65}. They erase the
    // first, a middle and the last handle, empty the ID, and insert again once it is empty.
    const std::vector<TStep> steps = {
        {true, 1, {1}},       {true, 2, {1, 2}},    {true, 3, {1, 2, 3}}, {true, 4, {1, 2, 3, 4}},
        {false, 1, {2, 3, 4}}, {true, 5, {2, 3, 4, 5}}, {false, 3, {2, 4, 5}}, {false, 5, {2, 4}},
        {true, 6, {2, 4, 6}},  {false, 2, {4, 6}},    {false, 4, {6}},       {false, 6, {}},
        {true, 7, {7}},
    };
    // Insert, Erase and ForEach work on pairs of an ID and a handle; here the handles are plain
    // ints.
    TObjectIdIndex<int> index;
    index.Insert(64, 100); // a neighbour in the same page stays apart
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep& step = steps[i];
        if (step.Insert)
            index.Insert(65, step.Handle);
        else
            EXPECT_TRUE(index.Erase(65, step.Handle)) << "step " << i + 1;
        std::vector<int> visited;
        index.ForEach(65, [&](int handle) { visited.push_back(handle); });
        EXPECT_EQ(visited, step.Expected) << "step " << i + 1;
        std::vector<int> neighbour;
        index.ForEach(64, [&](int handle) { neighbour.push_back(handle); });
        EXPECT_EQ(neighbour, std::vector<int>{100}) << "step " << i + 1;
    }
}

TEST(ObjectIndex, AnIDChangedBehindTheListsBackIsNeverAWrongAnswer)
{
    TGraphicObjList list;
    TLine2D* first = list.Add(Line(0.0, 1));
    TLine2D* second = list.Add(Line(1.0, 2));
    // The ID is changed without telling the list, so the index still files this object under the
    // ID 2.
    second->SetID(1);
    // The index still gives first for the ID 1, which is right, since first is the head.
    EXPECT_EQ(list.Find(1), first);
    // The entry for the ID 2 leads to an object that no longer has that ID, so the answer is null
    // rather than that object.
    EXPECT_EQ(list.Find(2), nullptr) << "the old ID names no object any more";
    // Deleting by the ID 1 removes first, the object found for it.
    list.Delete(1);
    EXPECT_EQ(list.Find(1), nullptr) << "found under its new ID only after Reindex";
    // Reindex rebuilds the index from the objects' current IDs.
    list.Reindex();
    EXPECT_EQ(list.Find(1), second);
    list.Delete(1);
    EXPECT_EQ(list.Count(), 0);
}

// IDs far apart, negative, at the ends of the range and on the edges of
// the index's pages, shared by up to three objects; objects added, removed
// from the head, the middle or the tail, renumbered behind the list's back
// and reindexed, in a fixed pseudo-random order, the index checked after
// every step.
TEST(ObjectIndex, StaysExactForIDsAnywhereInTheRange)
{
    // These IDs sit at both ends of the range, around zero and on either side of the multiples of
    // 64 and 4096.
    const std::vector<int32_t> ids = {INT32_MIN, INT32_MIN + 1, -65, -64, -1, 0, 1, 63, 64, 65,
                                      127, 128, 4095, 4096, 1000000, INT32_MAX - 64, INT32_MAX};
    TGraphicObjList list;
    std::vector<TLine2D*> held;
    // A fixed seed makes every run take the same 400 steps. The low bits of this generator repeat
    // quickly, so they are shifted away before the modulo.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        const uint32_t what = next(10);
        // Values 0 to 4 add an object, so half the steps are adds. An empty list always adds,
        // since the other steps need an object to pick.
        if (what < 5 || held.empty()) {
            held.push_back(list.Add(Line(step, ids[next(static_cast<uint32_t>(ids.size()))])));
        } else if (what < 8) {
            // A value of 5 takes the head, 6 the tail, and 7 a random object.
            const size_t at = what == 5 ? 0 : what == 6 ? held.size() - 1 : next(static_cast<uint32_t>(held.size()));
            EXPECT_TRUE(list.Remove(*held[at]));
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (what == 8) {
            // Renumbered while listed: found under its new ID after Reindex.
            held[next(static_cast<uint32_t>(held.size()))]->SetID(ids[next(static_cast<uint32_t>(ids.size()))]);
            list.Reindex();
        } else {
            TLine2D* renamed = held[next(static_cast<uint32_t>(held.size()))];
            renamed->SetID(ids[next(static_cast<uint32_t>(ids.size()))]);
            // Taken out by a walk before any Reindex: the index lets go of
            // it all the same.
            TExclusiveGraphicObjIterator it = list.GetExclusiveIterator();
            TGraphicObject* current = it.First();
            // The object is found by walking to its pointer, since its new ID is not in the index
            // yet.
            while (current && current != renamed)
                current = it.Next();
            ASSERT_EQ(current, renamed);
            EXPECT_NE(it.RemoveCurrent(), nullptr);
            // held is kept in step with the list, so that every object it names can be checked as
            // held below.
            held.erase(std::find(held.begin(), held.end(), renamed));
        }
        ExpectIndexExact(list, ids, "step " + std::to_string(step + 1));
        for (TLine2D* object : held)
            ASSERT_TRUE(list.Holds(*object)) << "step " << step + 1;
    }
    // After Clear, every ID must give null, and the add below must be found under the ID 64.
    list.Clear();
    ExpectIndexExact(list, ids, "after Clear");
    list.Add(Line(0.0, 64));
    ExpectIndexExact(list, ids, "an add after Clear");
}

} // namespace

}  // namespace object_index_test
