/*
 * Builds BSP trees from polygons and combines two solids by clipping each tree's polygons against
 * the other. Build gives a node a plane, keeps the polygons lying in it and passes the rest to
 * front and back children. Clipping sends polygons down the same planes and drops what ends up
 * behind a plane with no back child. Union, subtraction and intersection are fixed sequences of
 * Invert, ClipTo and Build, whose order matters because each step works on what the last one left.
 */
#include "game/csg/node.h"

#include <utility>

#include "engine/base/log.h"

namespace Holvane::CSG {

Node::Node(std::vector<Polygon> list) { Build(std::move(list)); }

Node::Node(std::vector<Polygon> list, std::optional<Plane> plane_, std::unique_ptr<Node> front_,
           std::unique_ptr<Node> back_)
    : polygons(std::move(list)), front(std::move(front_)), back(std::move(back_)), plane(plane_) {}

namespace {
// Takes a subtree apart without recursion: children are moved onto a list before their parent goes.
void Dismantle(std::unique_ptr<Node> first, std::unique_ptr<Node> second) {
  std::vector<std::unique_ptr<Node>> stack;
  if (first) stack.push_back(std::move(first));
  if (second) stack.push_back(std::move(second));
  while (!stack.empty()) {
    // By the time n is destroyed at the end of the pass its children have been moved out, so its
    // own destructor finds nothing to descend into.
    std::unique_ptr<Node> n = std::move(stack.back());
    stack.pop_back();
    if (n->front) stack.push_back(std::move(n->front));
    if (n->back) stack.push_back(std::move(n->back));
  }
}
}  // namespace

Node::~Node() { Dismantle(std::move(front), std::move(back)); }

// The self-check keeps an assignment to itself from dismantling its own children. The source must
// not be a node inside this tree, because the old children are destroyed before it is read. The
// source keeps its plane but loses its polygons and children.
Node& Node::operator=(Node&& o) noexcept {
  if (this != &o) {
    Dismantle(std::move(front), std::move(back));
    polygons = std::move(o.polygons);
    front = std::move(o.front);
    back = std::move(o.back);
    plane = o.plane;
  }
  return *this;
}

Node Node::Clone() const {
  Node root(polygons, plane, nullptr, nullptr);
  std::vector<std::pair<const Node*, Node*>> stack{{this, &root}};
  while (!stack.empty()) {
    auto [src, dst] = stack.back();
    stack.pop_back();
    if (src->front) {
      // The child is made without children of its own; they are filled in when its pair is popped.
      // Nodes live on the heap, so the stored pointers stay good while the stack grows.
      dst->front = std::make_unique<Node>(src->front->polygons, src->front->plane, nullptr, nullptr);
      stack.emplace_back(src->front.get(), dst->front.get());
    }
    if (src->back) {
      dst->back = std::make_unique<Node>(src->back->polygons, src->back->plane, nullptr, nullptr);
      stack.emplace_back(src->back.get(), dst->back.get());
    }
  }
  return root;
}

bool Node::TakePlane(std::vector<Polygon>& list, Split& s) {
  s.input_size = list.size();
  // A plane from an earlier build is kept, so adding polygons refines the existing tree.
  // plane_made then stays false.
  if (plane && plane->Valid()) return true;
  // The first polygon with a plane: a polygon without area has none to give.
  for (const Polygon& p : list) {
    if (p.plane.Valid()) {
      plane = p.plane;
      s.plane_made = true;
      return true;
    }
  }
  for (Polygon& p : list) polygons.push_back(std::move(p));
  return false;
}

Node::Split Node::SplitHere(std::vector<Polygon>& list) {
  Split s;
  // Without a plane both sides are empty, so Descend has nothing to do.
  if (!TakePlane(list, s)) return s;
  s.all_front = true;
  for (Polygon& p : list) {
    // Both coplanar lists are this node's polygons, so a face in the plane stays here whichever
    // way it looks. For a box of 12 outward-facing triangles, the first plane keeps 2 and sends 10
    // to the back, the next keeps 2 and sends 8, and so on to a chain of six nodes.
    if (plane->SplitPolygon(std::move(p), polygons, polygons, s.front, s.back) != EPolygonType::Front) s.all_front = false;
  }
  return s;
}

void Node::Descend(Split split) {
  std::vector<std::pair<Node*, std::vector<Polygon>>> work;
  auto hand_down = [](Node& node, Split& s, std::vector<std::pair<Node*, std::vector<Polygon>>>& out) {
    if (!s.front.empty()) {
      // Applies just to a plane taken from this very list. With an older plane, the front child
      // can still pick a plane of its own and make progress.
      if (s.plane_made && s.all_front && s.front.size() == s.input_size) {
        // The polygons do not separate by their own first plane (all lie beyond the tolerance in front of
        // it): descending would meet the same list again for ever.
        for (Polygon& p : s.front) node.polygons.push_back(std::move(p));
      } else {
        if (!node.front) node.front = std::make_unique<Node>();
        out.emplace_back(node.front.get(), std::move(s.front));
      }
    }
    if (!s.back.empty()) {
      if (!node.back) node.back = std::make_unique<Node>();
      out.emplace_back(node.back.get(), std::move(s.back));
    }
  };
  hand_down(*this, split, work);
  while (!work.empty()) {
    // The entry is moved out before the pop, since hand_down may push to work and reallocate it.
    auto [node, list] = std::move(work.back());
    work.pop_back();
    Split s = node->SplitHere(list);
    hand_down(*node, s, work);
  }
}

void Node::Build(std::vector<Polygon> list) {
  if (list.empty()) return;
  Descend(SplitHere(list));
}

// The list is taken by value so that it lives in the coroutine across frames. The node must
// outlive the routine and stay where it is, and the tree is incomplete until the routine ends:
// polygons already sorted to the front or back are held in s until Descend.
engine::Routine Node::CorBuild(std::vector<Polygon> list) {
  if (list.empty()) co_return;
  engine::Debug::Log("此次处理多边形数量:" + std::to_string(list.size()));
  Split s;
  if (!TakePlane(list, s)) co_return;
  s.all_front = true;
  for (Polygon& p : list) {
    co_await engine::NextFrame{};
    if (plane->SplitPolygon(std::move(p), polygons, polygons, s.front, s.back) != EPolygonType::Front) s.all_front = false;
  }
  Descend(std::move(s));
}

engine::Routine Node::CorBuildPolygons(std::vector<Polygon> list) { co_await CorBuild(std::move(list)); }

std::vector<Polygon> Node::ClipPolygons(std::vector<Polygon> list) const {
  std::vector<Polygon> out;
  // A task is a list to clip against a subtree, or (no node) a finished list to emit. Tasks are pushed back
  // side first so that the front side's pieces come out first.
  std::vector<std::pair<const Node*, std::vector<Polygon>>> stack;
  stack.emplace_back(this, std::move(list));
  while (!stack.empty()) {
    auto [node, polys] = std::move(stack.back());
    stack.pop_back();
    // A null node is the open space in front of a leaf plane, so its list survives. A tree whose
    // root has no valid plane returns its whole input.
    if (node == nullptr || !node->plane || !node->plane->Valid()) {
      for (Polygon& p : polys) out.push_back(std::move(p));
      continue;
    }
    std::vector<Polygon> f, b;
    // Coplanar polygons go by facing here: one looking the same way as the plane counts as in
    // front, one looking the opposite way as behind. The union relies on this to remove doubled
    // faces.
    for (Polygon& p : polys) node->plane->SplitPolygon(std::move(p), f, b, f, b);
    // Without a back child the space behind the plane is solid, and the pieces in b are dropped by
    // not being pushed.
    if (node->back && !b.empty()) stack.emplace_back(node->back.get(), std::move(b));
    // The front child may be null, which makes this a finished list to emit.
    if (!f.empty()) stack.emplace_back(node->front.get(), std::move(f));
  }
  return out;
}

void Node::ClipTo(const Node& other) {
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Just the polygons are cut; planes and children stay, even in a node left with no polygons.
    // The tree therefore still bounds the same solid and can be used to clip the other one
    // afterwards.
    n->polygons = other.ClipPolygons(std::move(n->polygons));
    if (n->front) stack.push_back(n->front.get());
    if (n->back) stack.push_back(n->back.get());
  }
}

void Node::Invert() {
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (Polygon& p : n->polygons) p.Flip();
    if (n->plane) n->plane->Flip();
    if (n->front) stack.push_back(n->front.get());
    if (n->back) stack.push_back(n->back.get());
    // Flipping the plane exchanges its two sides, so the children must change places too, or each
    // subtree would hang on the wrong side.
    std::swap(n->front, n->back);
  }
}

std::vector<Polygon> Node::AllPolygons() const {
  std::vector<Polygon> out;
  std::vector<const Node*> stack{this};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    out.insert(out.end(), n->polygons.begin(), n->polygons.end());
    // The back is pushed first so that the front is popped first.
    if (n->back) stack.push_back(n->back.get());
    if (n->front) stack.push_back(n->front.get());
  }
  return out;
}

namespace {
// The plane is not looked at: a node that has one but holds no polygons or children still counts
// as empty.
bool Empty(const Node& n) { return n.polygons.empty() && !n.front && !n.back; }
}  // namespace

// An empty tree has no plane and clips nothing away, so the general steps would treat it as all of space when
// it stands for no solid at all: the empty cases are answered directly.
std::vector<Polygon> Node::UnionPolygons(Node a, Node b) {
  if (Empty(a)) return b.AllPolygons();
  if (Empty(b)) return a.AllPolygons();
  a.ClipTo(b);
  b.ClipTo(a);
  // Where both solids share a face looking the same way, the first two clips keep both copies.
  // Inverted, b's copy looks against a's plane, counts as behind it and is dropped, leaving a's
  // copy alone. The second Invert restores b's facing.
  b.Invert();
  b.ClipTo(a);
  b.Invert();
  a.Build(b.AllPolygons());
  return a.AllPolygons();
}

std::vector<Polygon> Node::SubtractPolygons(Node a, Node b) {
  if (Empty(a)) return {};
  if (Empty(b)) return a.AllPolygons();
  // Works as the complement of (complement of a, joined with b): a is inverted, the union steps
  // follow, and the last Invert turns the result right side out. That also makes b's remaining
  // faces look into the hole.
  a.Invert();
  a.ClipTo(b);
  b.ClipTo(a);
  b.Invert();
  b.ClipTo(a);
  b.Invert();
  a.Build(b.AllPolygons());
  a.Invert();
  return a.AllPolygons();
}

std::vector<Polygon> Node::IntersectPolygons(Node a, Node b) {
  if (Empty(a) || Empty(b)) return {};
  // Works as the complement of the union of both complements. Clipping b against the inverted a
  // keeps the parts of b inside a, and clipping a against the inverted b does the reverse. The
  // last clip of b removes faces the two share.
  a.Invert();
  b.ClipTo(a);
  b.Invert();
  a.ClipTo(b);
  b.ClipTo(a);
  a.Build(b.AllPolygons());
  a.Invert();
  return a.AllPolygons();
}

Node Node::Union(Node a1, Node b1) { return Node(UnionPolygons(std::move(a1), std::move(b1))); }
Node Node::Subtract(Node a1, Node b1) { return Node(SubtractPolygons(std::move(a1), std::move(b1))); }
Node Node::Intersect(Node a1, Node b1) { return Node(IntersectPolygons(std::move(a1), std::move(b1))); }

}  // namespace Holvane::CSG
