// The plain-record pools: hook order, stack order, ownership, and the pooled dictionaries.

#include "core/app/heap_object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::HeapObjectPool;

// The history is kept in the object itself, so it survives the trip through the pool and shows
// what happened to this very instance.
struct Record : core::IHeapObjectInterface {
  std::vector<std::string> calls;
  int payload = 0;
  void OnInit() override { calls.push_back("init"); }
  void OnPop() override { calls.push_back("pop"); }
  void OnPush() override { calls.push_back("push"); }
};

// Has no hooks, so the pool must also accept types without the interface. The default 42 tells a
// new object from a reused one.
struct Plain {
  int value = 42;
};

class HeapObjectPoolTest : public ::testing::Test {
 protected:
  // The pools are static, one for each type, so objects left by an earlier test would change the
  // counts and addresses seen here.
  void SetUp() override {
    HeapObjectPool<Record>::Clear();
    HeapObjectPool<Plain>::Clear();
    HeapObjectPool<core::SODict>::Clear();
  }
};

TEST_F(HeapObjectPoolTest, NewObjectIsInitialisedOnceAndReusedObjectOnlyPopped) {
  auto record = HeapObjectPool<Record>::GetObject();
  EXPECT_EQ(record->calls, (std::vector<std::string>{"init", "pop"}));
  // Noted before ownership moves into the pool, to recognise the same object later.
  Record* address = record.get();
  HeapObjectPool<Record>::PutObject(std::move(record));
  EXPECT_EQ(HeapObjectPool<Record>::GetCount(), 1);

  auto again = HeapObjectPool<Record>::GetObject();
  EXPECT_EQ(again.get(), address);
  // "init" appears once, at the front; the second GetObject added only the "pop" after "push".
  EXPECT_EQ(again->calls, (std::vector<std::string>{"init", "pop", "push", "pop"}));
  EXPECT_EQ(HeapObjectPool<Record>::GetCount(), 0);
}

TEST_F(HeapObjectPoolTest, StackHandsBackTheLastReturnedFirst) {
  auto a = HeapObjectPool<Plain>::GetObject();
  auto b = HeapObjectPool<Plain>::GetObject();
  EXPECT_EQ(a->value, 42);
  a->value = 1;
  b->value = 2;
  // a goes in first and b on top of it, so 2 comes out before 1.
  HeapObjectPool<Plain>::PutObject(std::move(a));
  HeapObjectPool<Plain>::PutObject(std::move(b));
  // Each returned object is dropped at the end of its statement and does not go back to the pool,
  // so the third call finds the pool empty.
  EXPECT_EQ(HeapObjectPool<Plain>::GetObject()->value, 2);
  EXPECT_EQ(HeapObjectPool<Plain>::GetObject()->value, 1);
  EXPECT_EQ(HeapObjectPool<Plain>::GetObject()->value, 42) << "an empty pool makes a new object";
}

TEST_F(HeapObjectPoolTest, ReturningNothingIsIgnored) {
  HeapObjectPool<Record>::PutObject(nullptr);
  EXPECT_EQ(HeapObjectPool<Record>::GetCount(), 0);
}

TEST_F(HeapObjectPoolTest, PooledDictionaryComesBackEmpty) {
  auto dict = HeapObjectPool<>::GetSODict();
  dict->insert_or_assign("level", engine::Value(3));
  dict->insert_or_assign("name", engine::Value("x"));
  core::SODict* address = dict.get();
  HeapObjectPool<>::PutSODict(std::move(dict));
  // The dictionary helpers share the ordinary SODict pool, so its count shows the returned
  // dictionary.
  EXPECT_EQ(HeapObjectPool<core::SODict>::GetCount(), 1);

  auto again = HeapObjectPool<>::GetSODict();
  // The same address proves the dictionary was reused, so it is empty because it was cleared and
  // not because it is new.
  EXPECT_EQ(again.get(), address);
  EXPECT_TRUE(again->empty());
}

}  // namespace
