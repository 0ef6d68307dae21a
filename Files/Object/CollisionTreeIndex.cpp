/*
 * Stores instances by integer bounding box in an R-tree, so that box and line queries enter only
 * the branches they can reach. Entries lie in leaves at level 0, and each branch above holds the
 * exact cover of its child. Insertion goes down to the cheapest leaf and splits full nodes on the
 * way back up; removal sets aside nodes left too small and puts their branches back in. Nodes come
 * from blocks owned by the index, with a free list, and Compact moves them all into one block. A
 * caller's TreeEntryPlace follows its entry's leaf through these moves, which lets Remove skip the
 * search.
 */
#include "Files/Object/CollisionTreeIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/os/LargeMemory.h"

namespace {

// Every index gets its own serial, so that a place left from a destroyed index is never taken for
// one of a new index at the same address.
uint32_t g_nextSerial = 0;

using Node = CollisionIndex::Node;
using Branch = CollisionIndex::Branch;

// A tree of fewer nodes stays in the caches wherever its nodes are: it is not laid out again.
constexpr int32_t kLayoutNodes = 64;

// Areas are kept in single precision, as the index has always measured them.
inline float Area(const TreeBox& b) { return float(int64_t(b.maxX) - b.minX) * float(int64_t(b.maxY) - b.minY); }

inline TreeBox Combine(const TreeBox& a, const TreeBox& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// The cover starts from branch 0, so the node must hold at least one branch; Cover tests for the
// empty root itself.
inline TreeBox NodeCover(const Node* node) {
    TreeBox cover = node->Box(0);
    for (int i = 1; i < node->count; ++i) {
        cover.minX = std::min(cover.minX, node->minX[i]);
        cover.minY = std::min(cover.minY, node->minY[i]);
        cover.maxX = std::max(cover.maxX, node->maxX[i]);
        cover.maxY = std::max(cover.maxY, node->maxY[i]);
    }
    return cover;
}

// Edges count as overlap: a branch that ends at x = 10 meets a box that starts at x = 10.
inline bool OverlapsBranch(const Node* node, int i, const TreeBox& box) {
    return node->maxX[i] >= box.minX && box.maxX >= node->minX[i] && node->maxY[i] >= box.minY &&
           box.maxY >= node->minY[i];
}

Branch BranchOf(const Node* node, int i) {
    Branch branch{node->Box(i), {nullptr}, nullptr};
    if (node->level > 0) {
        branch.child = node->child[i];
    } else {
        branch.place = node->place[i];
        branch.instance = node->instance[i];
    }
    return branch;
}

// Writes the slot alone: the caller raises the count, and Adopt must follow to set the link back
// from the child or place.
void PutBranch(Node* node, int i, const Branch& branch) {
    node->SetBox(i, branch.box);
    if (node->level > 0) {
        node->child[i] = branch.child;
    } else {
        node->instance[i] = branch.instance;
        node->place[i] = branch.place;
    }
}

// The last branch fills the gap, so the order within a node is not kept. No place needs
// correcting, because a place names the leaf and not the slot.
void Disconnect(Node* node, int i) {
    const int last = node->count - 1;
    node->SetBox(i, node->Box(last));
    node->child[i] = node->child[last];
    if (node->level == 0) node->place[i] = node->place[last];
    --node->count;
}

// The branch whose box grows least to take the new box; ties go to the smaller box, then the first.
int PickBranch(const TreeBox& box, const Node* node) {
    int best = 0;
    float bestGrowth = 0, bestArea = 0;
    for (int i = 0; i < node->count; ++i) {
        const TreeBox branchBox = node->Box(i);
        const float area = Area(branchBox);
        // Growth is the added area. For a new box of x 12..14, y 0..10, a branch of 0..10 by 0..10
        // grows from 100 to 140, and one of 20..30 by 0..10 from 100 to 180, so the first wins
        // with 40 against 80.
        const float growth = Area(Combine(box, branchBox)) - area;
        if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
            best = i;
            bestGrowth = growth;
            bestArea = area;
        }
    }
    return best;
}

// Whether the segment reaches the box taken one unit larger on every side (Liang-Barsky clip).
bool SegmentReaches(const TreeBox& b, double x1, double y1, double x2, double y2) {
    const double lo[2] = {double(b.minX) - 1.0, double(b.minY) - 1.0};
    const double hi[2] = {double(b.maxX) + 1.0, double(b.maxY) + 1.0};
    const double start[2] = {x1, y1};
    const double delta[2] = {x2 - x1, y2 - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        // A segment that does not move along this axis would divide by zero below; it is either
        // within the box's range for its whole length or misses the box.
        if (delta[axis] == 0.0) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis]) return false;
            continue;
        }
        // ta and tb are the fractions of the segment at which it enters and leaves the range. From
        // x = -5 to 15 against a box of 0..10, taken as -1..11, they are 4/20 = 0.2 and 16/20 =
        // 0.8.
        double ta = (lo[axis] - start[axis]) / delta[axis];
        double tb = (hi[axis] - start[axis]) / delta[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // The ranges of both axes must share a fraction; a single shared point, t0 equal to t1,
        // still counts as reached.
        if (t0 > t1) return false;
    }
    return true;
}

// Returns false once the visitor has returned false, and every level above then stops too. The
// visitor must not change the tree, since the walk holds node pointers and slot numbers across the
// call.
bool SearchNode(const Node* node, const TreeBox& box, CollisionIndex::Visitor visitor, void* context,
                int32_t* counter) {
    int overlapping[Node::kMax];
    int found = 0;
    for (int i = 0; i < node->count; ++i) {
        if (OverlapsBranch(node, i, box)) overlapping[found++] = i;
    }
    if (node->level > 0) {
        // Every child the search enters is asked for (its boxes' two lines) before the first is walked.
        for (int k = 0; k < found; ++k) {
            const char* child = reinterpret_cast<const char*>(node->child[overlapping[k]]);
            __builtin_prefetch(child);
            __builtin_prefetch(child + 64);
        }
        for (int k = 0; k < found; ++k) {
            if (!SearchNode(node->child[overlapping[k]], box, visitor, context, counter)) return false;
        }
        return true;
    }
    for (int k = 0; k < found; ++k) {
        // The counter takes only entries whose own box overlaps, not the nodes walked to reach
        // them.
        if (counter) ++*counter;
        if (!visitor(node->instance[overlapping[k]], context)) return false;
    }
    return true;
}

bool SearchLineNode(const Node* node, double x1, double y1, double x2, double y2, CollisionIndex::Visitor visitor,
                    void* context, int32_t* counter) {
    for (int i = 0; i < node->count; ++i) {
        // The one unit margin applies at every level, so a parent's enlarged box still contains
        // its children's enlarged boxes and no entry is lost by skipping a branch.
        if (!SegmentReaches(node->Box(i), x1, y1, x2, y2)) continue;
        if (node->level > 0) {
            if (!SearchLineNode(node->child[i], x1, y1, x2, y2, visitor, context, counter)) return false;
        } else {
            if (counter) ++*counter;
            if (!visitor(node->instance[i], context)) return false;
        }
    }
    return true;
}

}  // namespace

// The first serial is 1. The root exists from the start as an empty leaf, so the other methods use
// m_root without a null test.
CollisionIndex::CollisionIndex() : m_serial(++g_nextSerial) { m_root = NewNode(0); }

CollisionIndex::~CollisionIndex() {
    for (const NodeBlock& block : m_blocks) FreeBlock(block);
}

// A block of large page size or more tries the host's large memory first and falls back to new
// when that gives null. The flag stored with the block tells FreeBlock which release matches.
CollisionIndex::NodeBlock CollisionIndex::NewBlock(int32_t count) {
    const size_t bytes = size_t(count) * sizeof(Node);
    if (bytes >= kHostLargePageBytes) {
        if (void* large = HostLargeMemory_Reserve(bytes)) return {static_cast<Node*>(large), count, true};
    }
    return {new Node[count], count, false};
}

void CollisionIndex::FreeBlock(const NodeBlock& block) {
    if (block.large)
        HostLargeMemory_Release(block.nodes, size_t(block.count) * sizeof(Node));
    else
        delete[] block.nodes;
}

// Freed nodes are reused first, then the last block is used up in order. Only the header fields
// are reset: boxes and children keep old contents until PutBranch fills them, and the parent stays
// null until Adopt.
CollisionIndex::Node* CollisionIndex::NewNode(int32_t level) {
    Node* node;
    if (m_freeList) {
        node = m_freeList;
        m_freeList = node->child[0];
    } else {
        if (m_blockUsed == m_blockSize) {
            m_blocks.push_back(NewBlock(kBlockNodes));
            m_blockSize = kBlockNodes;
            m_blockUsed = 0;
        }
        node = &m_blocks.back().nodes[m_blockUsed++];
    }
    node->count = 0;
    node->level = level;
    node->parent = nullptr;
    ++m_nodesInUse;
    // Reused nodes count as well, because they too may lie far from their neighbours in the tree.
    ++m_madeSinceLayout;
    return node;
}

// The free list runs through child[0], so that link is lost here and a caller must read it
// beforehand. The memory itself stays in its block until Compact or the destructor releases it.
void CollisionIndex::FreeNode(Node* node) {
    node->count = 0;
    node->child[0] = m_freeList;
    m_freeList = node;
    --m_nodesInUse;
}

// The node now holds branch i: its child's parent link, or its entry's place, follows.
void CollisionIndex::Adopt(Node* node, int i) {
    if (node->level > 0) {
        node->child[i]->parent = node;
    } else if (TreeEntryPlace* place = node->place[i]) {
        place->leaf = node;
        place->index = m_serial;
    }
}

// Nothing checks for an instance that is already present: a second insert makes a second entry,
// and each Remove takes out one. The place may be null; otherwise Adopt fills it in when the entry
// reaches a leaf.
void CollisionIndex::Insert(const TreeBox& box, CInstance* instance, TreeEntryPlace* place) {
    Branch branch{box, {nullptr}, instance};
    branch.place = place;
    InsertAtLevel(branch, 0);
    ++m_count;
}

// The level names the nodes that receive the branch: 0 for an entry, or the orphan's level when
// Condense puts subtrees back. The root must be at that level or above it.
void CollisionIndex::InsertAtLevel(const Branch& branch, int32_t level) {
    Node* split = nullptr;
    if (!InsertAt(branch, m_root, &split, level)) return;
    // The root split: a new root one level up holds the two halves.
    Node* root = NewNode(m_root->level + 1);
    PutBranch(root, 0, Branch{NodeCover(m_root), {m_root}, nullptr});
    PutBranch(root, 1, Branch{NodeCover(split), {split}, nullptr});
    root->count = 2;
    Adopt(root, 0);
    Adopt(root, 1);
    m_root = root;
}

// True when the node was split; *split then holds the new sibling.
bool CollisionIndex::InsertAt(const Branch& branch, Node* node, Node** split, int32_t level) {
    if (node->level > level) {
        const int i = PickBranch(branch.box, node);
        Node* other = nullptr;
        if (!InsertAt(branch, node->child[i], &other, level)) {
            // Without a split the child only gained a box, so widening the old cover keeps it
            // exact.
            node->SetBox(i, Combine(branch.box, node->Box(i)));
            return false;
        }
        // A split moved some of the child's branches to the sibling, so its cover may have shrunk
        // and is measured afresh. The sibling then needs a slot here, which can split this node in
        // turn, up to the root.
        node->SetBox(i, NodeCover(node->child[i]));
        return AddBranch(Branch{NodeCover(other), {other}, nullptr}, node, split);
    }
    return AddBranch(branch, node, split);
}

bool CollisionIndex::AddBranch(const Branch& branch, Node* node, Node** split) {
    if (node->count < kMaxBranches) {
        PutBranch(node, node->count++, branch);
        // Adopt reads the child or place from the slot, so it comes after PutBranch.
        Adopt(node, node->count - 1);
        return false;
    }
    SplitNode(node, branch, split);
    return true;
}

// Quadratic split of the node's six branches and one more into the node and a new sibling.
void CollisionIndex::SplitNode(Node* node, const Branch& extra, Node** split) {
    constexpr int kTotal = kMaxBranches + 1;
    // A group that reaches this size leaves exactly kMinBranches for the other one, so neither
    // half comes out too small.
    constexpr int kMostPerGroup = kTotal - kMinBranches;
    // The branches are copied out first because the node itself is refilled as group 0 below.
    Branch all[kTotal];
    for (int i = 0; i < kMaxBranches; ++i) all[i] = BranchOf(node, i);
    all[kMaxBranches] = extra;

    float areas[kTotal];
    for (int i = 0; i < kTotal; ++i) areas[i] = Area(all[i].box);

    // Seeds: the pair that would waste the most area together.
    int seed0 = 0, seed1 = 1;
    float worst = 0;
    // Waste can be negative: two equal boxes of area 100 give 100 - 100 - 100 = -100. The first
    // pair is therefore taken whatever its value, rather than compared with 0.
    bool first = true;
    for (int i = 0; i < kTotal - 1; ++i) {
        for (int j = i + 1; j < kTotal; ++j) {
            const float waste = Area(Combine(all[i].box, all[j].box)) - areas[i] - areas[j];
            if (first || waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
                first = false;
            }
        }
    }

    int group[kTotal];
    // -1 marks a branch that has no group yet.
    std::fill(group, group + kTotal, -1);
    TreeBox cover[2];
    float coverArea[2];
    int count[2] = {0, 0};
    auto classify = [&](int i, int g) {
        group[i] = g;
        cover[g] = count[g] == 0 ? all[i].box : Combine(all[i].box, cover[g]);
        coverArea[g] = Area(cover[g]);
        ++count[g];
    };
    classify(seed0, 0);
    classify(seed1, 1);

    // Each round places the branch with the strongest preference. Growths of 30 and 80 differ by
    // 50 in favour of group 0; growths of 80 and 30 differ by as much in favour of group 1.
    while (count[0] + count[1] < kTotal && count[0] < kMostPerGroup && count[1] < kMostPerGroup) {
        // Below any absolute difference, so a round finds a branch even when all differences are
        // 0.
        float biggest = -1;
        int chosen = -1, chosenGroup = 0;
        for (int i = 0; i < kTotal; ++i) {
            if (group[i] >= 0) continue;
            const float growth0 = Area(Combine(all[i].box, cover[0])) - coverArea[0];
            const float growth1 = Area(Combine(all[i].box, cover[1])) - coverArea[1];
            float difference = growth1 - growth0;
            int better = 0;
            if (difference < 0) {
                better = 1;
                difference = -difference;
            }
            if (difference > biggest) {
                biggest = difference;
                chosen = i;
                chosenGroup = better;
            } else if (difference == biggest && count[better] < count[chosenGroup]) {
                // On equal preference the branch whose group is smaller at this point is taken,
                // which evens out the groups.
                chosen = i;
                chosenGroup = better;
            }
        }
        classify(chosen, chosenGroup);
    }
    // One group is full: the remaining branches all go to the other, whatever they cost in area,
    // to bring it up to the minimum.
    if (count[0] + count[1] < kTotal) {
        const int rest = count[0] >= kMostPerGroup ? 1 : 0;
        for (int i = 0; i < kTotal; ++i) {
            if (group[i] < 0) classify(i, rest);
        }
    }

    Node* sibling = NewNode(node->level);
    node->count = 0;
    for (int i = 0; i < kTotal; ++i) {
        Node* target = group[i] == 0 ? node : sibling;
        PutBranch(target, target->count++, all[i]);
        // Branches of both groups are adopted again, since a child or place that moved to the
        // sibling would otherwise still point at the old node.
        Adopt(target, target->count - 1);
    }
    *split = sibling;
}

// Tries the recorded leaf first, if the place belongs to this index, and otherwise searches down
// by box. For that search the box must overlap the one the entry was inserted with. A false result
// leaves the entries and the count unchanged.
bool CollisionIndex::Remove(const TreeBox& box, CInstance* instance, TreeEntryPlace* place) {
    m_orphans.clear();
    const bool placed = place && place->leaf && place->index == m_serial;
    if (!(placed && RemoveAtPlace(place, instance)) && !RemoveFrom(box, instance, m_root)) return false;
    // Clears the link so that a later Remove with this place does not follow it to a leaf that no
    // longer holds the entry.
    if (place) place->leaf = nullptr;
    --m_count;
    Condense();
    return true;
}

// Branches of nodes left too small go back in at their own levels; a root with one child gives
// way to it.
void CollisionIndex::Condense() {
    for (Node* orphan : m_orphans) {
        // Going back in at the orphan's own level keeps all leaves at level 0. The orphan is freed
        // only after its last branch is read, because an insertion may split and NewNode could
        // hand out the same node.
        for (int i = 0; i < orphan->count; ++i) InsertAtLevel(BranchOf(orphan, i), orphan->level);
        FreeNode(orphan);
    }
    m_orphans.clear();
    while (m_root->level > 0 && m_root->count == 1) {
        // Read before FreeNode, which overwrites child[0] with the free list link.
        Node* child = m_root->child[0];
        FreeNode(m_root);
        m_root = child;
        m_root->parent = nullptr;
    }
}

bool CollisionIndex::RemoveFrom(const TreeBox& box, CInstance* instance, Node* node) {
    if (node->level == 0) {
        for (int i = 0; i < node->count; ++i) {
            // Entries match by instance alone; the box serves only to choose which branches to
            // enter.
            if (node->instance[i] == instance) {
                Disconnect(node, i);
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < node->count; ++i) {
        if (!OverlapsBranch(node, i, box)) continue;
        Node* child = node->child[i];
        // Sibling boxes may overlap, so a miss in one child does not end the search.
        if (!RemoveFrom(box, instance, child)) continue;
        if (child->count >= kMinBranches) {
            node->SetBox(i, NodeCover(child));
        } else {
            // The child is set aside whole for Condense. This node has now lost a branch as well,
            // and its caller judges its size in the same way.
            m_orphans.push_back(child);
            Disconnect(node, i);
        }
        return true;
    }
    return false;
}

// The same changes as RemoveFrom makes on its way back up, walked up from the entry's leaf. Every
// branch box is its child's exact cover, so once a node keeps its cover the nodes above it keep
// theirs: the walk stops there.
bool CollisionIndex::RemoveAtPlace(TreeEntryPlace* place, CInstance* instance) {
    Node* node = place->leaf;
    int at = 0;
    while (at < node->count && node->instance[at] != instance) ++at;
    // Nothing has been changed yet, so Remove can still fall back to the search by box.
    if (at == node->count) return false;
    Disconnect(node, at);
    for (Node* parent = node->parent; parent; node = parent, parent = node->parent) {
        int i = 0;
        while (parent->child[i] != node) ++i;
        if (node->count >= kMinBranches) {
            const TreeBox cover = NodeCover(node);
            if (cover == parent->Box(i)) break;
            parent->SetBox(i, cover);
        } else {
            // Taking the child out may change the parent's cover or leave it too small as well, so
            // the walk goes on.
            m_orphans.push_back(node);
            Disconnect(parent, i);
        }
    }
    return true;
}

bool CollisionIndex::CompactWhenScattered() {
    // A new layout waits until the nodes made since the last one reach an eighth of those in use:
    // with 64 nodes, 7 are too few (56 < 64) and 8 are enough.
    if (m_nodesInUse < kLayoutNodes || m_madeSinceLayout * 8 < m_nodesInUse) return false;
    Compact();
    return true;
}

void CollisionIndex::Compact() {
    // Room for the splits to come before a new block is needed.
    const int32_t size = m_nodesInUse + m_nodesInUse / 4 + 16;
    // m_nodesInUse must match the nodes reachable from the root, as LayOut hands out slots without
    // checking the size. With 64 nodes the block has 64 + 16 + 16 = 96.
    const NodeBlock block = NewBlock(size);
    // Slot 0 is the root's.
    int32_t used = 1;
    m_root = LayOut(m_root, &block.nodes[0], nullptr, block.nodes, &used);
    // The old blocks can go only now, since LayOut copies from them.
    for (const NodeBlock& old : m_blocks) FreeBlock(old);
    m_blocks.assign(1, block);
    m_blockSize = size;
    m_blockUsed = used;
    // The free list ran through the released blocks; new nodes now come from the unused end of
    // this one.
    m_freeList = nullptr;
    m_madeSinceLayout = 0;
}

// Copies the node into its slot, gives its children adjacent slots, then lays out each child's
// subtree in turn.
CollisionIndex::Node* CollisionIndex::LayOut(const Node* from, Node* to, Node* parent, Node* block, int32_t* used) {
    *to = *from;
    // The copied link still names the parent's old address.
    to->parent = parent;
    if (to->level == 0) {
        for (int i = 0; i < to->count; ++i) {
            // The serial stays the same, so only the leaf pointer needs to change.
            if (TreeEntryPlace* place = to->place[i]) place->leaf = to;
        }
        return to;
    }
    // All the children's slots are taken before any subtree is laid out. A root with three
    // children gives them slots 1 to 3, and the first child's own children start at slot 4.
    Node* children = &block[*used];
    *used += to->count;
    for (int i = 0; i < to->count; ++i) to->child[i] = LayOut(from->child[i], &children[i], to, block, used);
    return to;
}

TreeBox CollisionIndex::Cover() const { return m_root->count ? NodeCover(m_root) : TreeBox{0, 0, 0, 0}; }

int32_t CollisionIndex::RootLevel() const { return m_root->level; }

bool CollisionIndex::Search(const TreeBox& box, Visitor visitor, void* context, int32_t* counter) const {
    return SearchNode(m_root, box, visitor, context, counter);
}

// Every leaf is at level 0, so expanding each level's nodes in order, each into its overlapping
// children in branch order, reaches the leaves in the order a depth-first search does.
void CollisionIndex::SearchEach(const TreeBox* boxes, uint32_t count, BoxVisitor visitor, void* context,
                                int32_t* counter) const {
    // The two lists are members that keep their storage between calls, so a visitor must not start
    // another SearchEach on the same index.
    m_reached.clear();
    for (uint32_t b = 0; b < count; ++b) m_reached.push_back({m_root, b});
    for (int32_t level = m_root->level; level > 0; --level) {
        m_reachedNext.clear();
        for (const Reached& at : m_reached) {
            const Node* node = at.node;
            const TreeBox& box = boxes[at.box];
            for (int i = 0; i < node->count; ++i) {
                if (!OverlapsBranch(node, i, box)) continue;
                // Every line the next level reads of the child: its boxes and its children or entries.
                const char* child = reinterpret_cast<const char*>(node->child[i]);
                __builtin_prefetch(child);
                __builtin_prefetch(child + 64);
                __builtin_prefetch(child + 128);
                __builtin_prefetch(child + offsetof(Node, child) + sizeof(Node::child) - 1);
                m_reachedNext.push_back({node->child[i], at.box});
            }
        }
        m_reached.swap(m_reachedNext);
    }
    for (const Reached& at : m_reached) {
        const Node* node = at.node;
        const TreeBox& box = boxes[at.box];
        for (int i = 0; i < node->count; ++i) {
            if (!OverlapsBranch(node, i, box)) continue;
            if (counter) ++*counter;
            // Results come grouped by box, in the order of the boxes given. The visitor cannot end
            // this search early, unlike in Search.
            visitor(at.box, node->instance[i], context);
        }
    }
}

bool CollisionIndex::SearchLine(float x1, float y1, float x2, float y2, Visitor visitor, void* context,
                                int32_t* counter) const {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return SearchLineNode(m_root, x1, y1, x2, y2, visitor, context, counter);
}

bool CollisionIndex::Validate() const { return ValidateNode(m_root, true); }

// Checks the rules the other methods rely on: branch counts, levels falling by one, parent links,
// places and covers. The root is exempt from the minimum, but above leaf level it needs two
// children; an empty leaf root is valid.
bool CollisionIndex::ValidateNode(const Node* node, bool isRoot) const {
    if (node->count > kMaxBranches) return false;
    if (!isRoot && node->count < kMinBranches) return false;
    if (isRoot && (node->parent || (node->level > 0 && node->count < 2))) return false;
    if (node->level == 0) {
        for (int i = 0; i < node->count; ++i) {
            const TreeEntryPlace* place = node->place[i];
            if (place && (place->leaf != node || place->index != m_serial)) return false;
        }
        return true;
    }
    for (int i = 0; i < node->count; ++i) {
        const Node* child = node->child[i];
        if (!child || child->level != node->level - 1 || child->parent != node) return false;
        // Equality is required, not mere containment, because RemoveAtPlace stops its walk at the
        // first unchanged cover.
        if (node->Box(i) != NodeCover(child)) return false;
        if (!ValidateNode(child, false)) return false;
    }
    return true;
}
