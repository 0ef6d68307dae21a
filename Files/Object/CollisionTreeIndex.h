#pragma once
// The spatial index of the collision tree: an R-tree (Guttman, quadratic split) of instance
// bounding boxes in integer room coordinates, at most 6 branches per node and at least 2 in every
// node but the root. Nodes come from pooled blocks and go back to a free list. Once splits have
// scattered enough new nodes over the blocks, the nodes are laid out again in one block in the
// order searches walk them (the tree itself stays the same).

#include <cstdint>
#include <vector>

class CInstance;
struct CollisionIndexNode;

// A box with inclusive edges, min corner first.
struct TreeBox {
    int32_t minX, minY, maxX, maxY;
    bool operator==(const TreeBox&) const = default;
};

// Where an entry sits in an index, kept up to date by the index for the entry's owner, so that the
// entry is removed without searching for it. Valid only for the index whose serial it holds.
struct TreeEntryPlace {
    CollisionIndexNode* leaf = nullptr;
    uint32_t index = 0;
};

class CollisionIndex {
public:
    static constexpr int kMaxBranches = 6;
    static constexpr int kMinBranches = 2;
    static constexpr int kBlockNodes = 1024;

    CollisionIndex();
    ~CollisionIndex();
    CollisionIndex(const CollisionIndex&) = delete;
    CollisionIndex& operator=(const CollisionIndex&) = delete;

    // With a place, the index keeps it naming the entry's leaf while the entry is in the index.
    void Insert(const TreeBox& box, CInstance* instance, TreeEntryPlace* place = nullptr);
    // Removes the entry of the instance among the subtrees that overlap the box; false when not
    // found. Given the place of an entry of this index, it goes straight to its leaf; the tree
    // that is left is the same as after the search.
    bool Remove(const TreeBox& box, CInstance* instance, TreeEntryPlace* place = nullptr);
    // The leaf holding the entry of the place, or null when the place is not one of this index's.
    const CollisionIndexNode* LeafOf(const TreeEntryPlace& place) const {
        return place.index == m_serial ? place.leaf : nullptr;
    }
    // The box covering the whole tree ({0, 0, 0, 0} when empty).
    TreeBox Cover() const;
    // The level of the root node (0 while the root is a leaf).
    int32_t RootLevel() const;
    int32_t Count() const { return m_count; }

    // Visits every entry whose box overlaps the query box, edges included; counts each visit. The
    // visitor returns false to stop the search, and then Search returns false.
    using Visitor = bool (*)(CInstance* instance, void* context);
    bool Search(const TreeBox& box, Visitor visitor, void* context, int32_t* counter) const;
    // Searches for several boxes at once, a level of the tree at a time, so that the nodes of one
    // level are asked for together rather than one trip to memory after another. The visitor meets
    // the entries of the first box, then of the second, and so on, each box's in the order Search
    // meets them; each visit is counted. The visitor must not search this index again (the search
    // keeps its place in the index's own lists).
    using BoxVisitor = void (*)(uint32_t box, CInstance* instance, void* context);
    void SearchEach(const TreeBox* boxes, uint32_t count, BoxVisitor visitor, void* context, int32_t* counter) const;
    // Visits the entries whose box the segment may reach (each box taken one unit larger on every
    // side, so nothing the segment touches is skipped).
    bool SearchLine(float x1, float y1, float x2, float y2, Visitor visitor, void* context, int32_t* counter) const;

    // Lays the nodes out again when the nodes made since the last layout reach an eighth of those
    // in use, unless the tree is small: each node's children side by side, each subtree's nodes
    // together, so that searches and updates in one part of the room stay in a few cache lines.
    // Entry places follow their leaves; the branches and their order do not change. True when it
    // did.
    bool CompactWhenScattered();
    void Compact();

    // Checks the node invariants (fill, levels, each branch box its child's exact cover, parent links and entry
    // places); for tests.
    bool Validate() const;
    // Nodes handed out from the pool; for the benchmark.
    int32_t NodesInUse() const { return m_nodesInUse; }

    using Node = CollisionIndexNode;
    struct Branch {
        TreeBox box;
        union {
            Node* child;            // inner nodes
            TreeEntryPlace* place;  // leaves: the entry's place, or null
        };
        CInstance* instance;  // leaves
    };

private:
    Node* NewNode(int32_t level);
    void FreeNode(Node* node);
    void FreeSubtree(Node* node);
    bool InsertAt(const Branch& branch, Node* node, Node** split, int32_t level);
    void InsertAtLevel(const Branch& branch, int32_t level);
    bool AddBranch(const Branch& branch, Node* node, Node** split);
    void SplitNode(Node* node, const Branch& extra, Node** split);
    void Adopt(Node* node, int i);
    bool RemoveFrom(const TreeBox& box, CInstance* instance, Node* node);
    bool RemoveAtPlace(TreeEntryPlace* place, CInstance* instance);
    void Condense();
    Node* LayOut(const Node* from, Node* to, Node* parent, Node* block, int32_t* used);
    bool ValidateNode(const Node* node, bool isRoot) const;

    Node* m_root;
    // A block of nodes; a large one (a laid-out tree) from huge pages where the system has them.
    struct NodeBlock {
        Node* nodes;
        int32_t count;
        bool large;
    };
    static NodeBlock NewBlock(int32_t count);
    static void FreeBlock(const NodeBlock& block);

    std::vector<NodeBlock> m_blocks;
    std::vector<Node*> m_orphans;  // nodes a removal left too small, deepest first
    // The nodes SearchEach enters at the current level and the next, each with its box.
    struct Reached {
        const Node* node;
        uint32_t box;
    };
    mutable std::vector<Reached> m_reached, m_reachedNext;
    uint32_t m_serial;
    Node* m_freeList = nullptr;
    int32_t m_blockUsed = kBlockNodes;  // nodes handed out of the newest block
    int32_t m_blockSize = kBlockNodes;  // nodes in the newest block
    int32_t m_madeSinceLayout = 0;
    int32_t m_nodesInUse = 0;
    int32_t m_count = 0;
};

// A node: a branch count, a level (0 for leaves), its branches' boxes side by side (a search reads
// them from two or three cache lines, not from every branch), their children or entries, the parent
// (null for the root), and the entries' places. Nodes are not aligned to cache lines: with a stride
// of whole lines their first lines would crowd into a few of the cache's sets.
struct CollisionIndexNode {
    static constexpr int kMax = CollisionIndex::kMaxBranches;
    int32_t count;
    int32_t level;
    int32_t minX[kMax], minY[kMax], maxX[kMax], maxY[kMax];
    union {
        CollisionIndexNode* child[kMax];  // inner nodes
        CInstance* instance[kMax];        // leaves
    };
    CollisionIndexNode* parent;
    TreeEntryPlace* place[kMax];  // leaves: each entry's place, or null

    TreeBox Box(int i) const { return {minX[i], minY[i], maxX[i], maxY[i]}; }
    void SetBox(int i, const TreeBox& box) {
        minX[i] = box.minX;
        minY[i] = box.minY;
        maxX[i] = box.maxX;
        maxY[i] = box.maxY;
    }
};
