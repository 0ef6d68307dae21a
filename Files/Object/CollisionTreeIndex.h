#pragma once
// The spatial index of the collision tree: an R-tree (Guttman, quadratic split) of instance
// bounding boxes in integer room coordinates, at most 6 branches per node and at least 2 in every
// node but the root. Nodes come from pooled blocks of 1024 and go back to a free list; the blocks
// are returned only when the index is destroyed.

#include <cstdint>
#include <vector>

class CInstance;

// A box with inclusive edges, min corner first.
struct TreeBox {
    int32_t minX, minY, maxX, maxY;
    bool operator==(const TreeBox&) const = default;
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

    void Insert(const TreeBox& box, CInstance* instance);
    // Removes the entry of the instance among the subtrees that overlap the box; false when not found.
    bool Remove(const TreeBox& box, CInstance* instance);
    // The box covering the whole tree ({0, 0, 0, 0} when empty).
    TreeBox Cover() const;
    // The level of the root node (0 while the root is a leaf).
    int32_t RootLevel() const;
    int32_t Count() const { return m_count; }

    // Visits every entry whose box overlaps the query box, edges included; counts each visit. The
    // visitor returns false to stop the search, and then Search returns false.
    using Visitor = bool (*)(CInstance* instance, void* context);
    bool Search(const TreeBox& box, Visitor visitor, void* context, int32_t* counter) const;
    // Visits the entries whose box the segment may reach (each box taken one unit larger on every
    // side, so nothing the segment touches is skipped).
    bool SearchLine(float x1, float y1, float x2, float y2, Visitor visitor, void* context, int32_t* counter) const;

    // Checks the node invariants (fill, levels, covering boxes); for tests.
    bool Validate() const;
    // Nodes handed out from the pool; for the benchmark.
    int32_t NodesInUse() const { return m_nodesInUse; }

    struct Node;
    struct Branch {
        TreeBox box;
        Node* child;          // inner nodes
        CInstance* instance;  // leaves
    };
    struct Node {
        int32_t count;
        int32_t level;  // 0 for leaves
        Branch branches[kMaxBranches];
    };

private:
    Node* NewNode(int32_t level);
    void FreeNode(Node* node);
    void FreeSubtree(Node* node);
    bool InsertAt(const Branch& branch, Node* node, Node** split, int32_t level);
    void InsertAtLevel(const Branch& branch, int32_t level);
    bool AddBranch(const Branch& branch, Node* node, Node** split);
    void SplitNode(Node* node, const Branch& extra, Node** split);
    bool RemoveFrom(const TreeBox& box, CInstance* instance, Node* node, std::vector<Node*>& orphans);
    bool ValidateNode(const Node* node, bool isRoot) const;

    Node* m_root;
    std::vector<Node*> m_blocks;
    Node* m_freeList = nullptr;
    int32_t m_blockUsed = kBlockNodes;  // nodes handed out of the newest block
    int32_t m_nodesInUse = 0;
    int32_t m_count = 0;
};
