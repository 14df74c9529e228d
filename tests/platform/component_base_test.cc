/*
 * Checks that a component destroys what it owns in reverse order of creation, and that deleting an
 * owned one first detaches it. Probes append their ids to a log that outlives them.
 */
#include "tallix/component_base.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallix {
namespace {

// Records its destruction so that ownership can be observed.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::vector<int>& log, int id) : TComponent(owner), log_(log), id_(id) {}
  ~Probe() override { log_.push_back(id_); }

 private:
  std::vector<int>& log_;
  int id_;
};

TEST(TComponentTest, OwnerDestroysWhatItOwnsLastCreatedFirst) {
  std::vector<int> log;
  {
    TComponent owner(nullptr);
    new Probe(&owner, log, 1);
    new Probe(&owner, log, 2);
    EXPECT_EQ(owner.ComponentCount(), 2u);
  }
  // Read after the block ends, because the owner's destructor is what fills the log.
  EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST(TComponentTest, DeletingAnOwnedComponentLeavesItsOwner) {
  std::vector<int> log;
  TComponent owner(nullptr);
  auto* probe = new Probe(&owner, log, 1);
  EXPECT_EQ(probe->Owner(), &owner);
  delete probe;
  EXPECT_EQ(owner.ComponentCount(), 0u);
  EXPECT_EQ(log, (std::vector<int>{1}));
}

}  // namespace
}  // namespace tallix
