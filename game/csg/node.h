#pragma once
// A BSP tree of polygons and the three boolean operations on two trees.
//
// Every walk over a tree is a loop over an explicit stack, never a recursion: a tree grows as deep as its input
// is unlucky (a long thin mesh can give a chain as deep as it has polygons), and the thread's stack must not be
// what limits it. The destructor takes the tree apart the same way.

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/routine.h"
#include "game/csg/polygon.h"

namespace Holvane::CSG {

class Node {
 public:
  std::vector<Polygon> polygons;  // the polygons lying in this node's plane
  std::unique_ptr<Node> front;
  std::unique_ptr<Node> back;
  std::optional<Plane> plane;

  Node() = default;
  explicit Node(std::vector<Polygon> list);
  Node(std::vector<Polygon> list, std::optional<Plane> plane_, std::unique_ptr<Node> front_,
       std::unique_ptr<Node> back_);
  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept;
  ~Node();

  // A copy of the whole tree. (The operations below take their inputs by value and consume them: pass a
  // clone to keep a tree.)
  Node Clone() const;

  // Adds polygons to the tree, splitting them down to the leaves.
  void Build(std::vector<Polygon> list);
  // The same, one root-level split per frame (after logging how many polygons there are); the children are
  // built at once at the end.
  engine::Routine CorBuild(std::vector<Polygon> list);
  engine::Routine CorBuildPolygons(std::vector<Polygon> list);

  // The parts of `list` outside the solid this tree bounds.
  std::vector<Polygon> ClipPolygons(std::vector<Polygon> list) const;
  // Removes from every node the parts of its polygons inside `other`.
  void ClipTo(const Node& other);
  // Turns the solid inside out.
  void Invert();
  // This node's polygons, then the front subtree's, then the back subtree's.
  std::vector<Polygon> AllPolygons() const;

  static Node Union(Node a1, Node b1);
  static Node Subtract(Node a1, Node b1);
  static Node Intersect(Node a1, Node b1);
  // The polygons of the results above, before they are built into a tree again. A new tree only cuts them into
  // more pieces of the same surface, so the library's own operations take these: carving the same object over
  // and over would otherwise multiply its polygons with every run.
  static std::vector<Polygon> UnionPolygons(Node a1, Node b1);
  static std::vector<Polygon> SubtractPolygons(Node a1, Node b1);
  static std::vector<Polygon> IntersectPolygons(Node a1, Node b1);

 private:
  struct Split {
    std::vector<Polygon> front, back;
    bool plane_made = false;
    std::size_t input_size = 0;
    bool all_front = false;  // every input polygon went to the front whole
  };
  // Steps 1 to 3 of a build on this node alone: a plane if it has none, then the split of `list`.
  Split SplitHere(std::vector<Polygon>& list);
  // Takes the first plane of the list when this node has none; false when no polygon has one (they are
  // kept here as they are, since nothing among them can divide space).
  bool TakePlane(std::vector<Polygon>& list, Split& s);
  // Hands the split's sides down: the children are built with the stack-driven build.
  void Descend(Split split);
};

}  // namespace Holvane::CSG
