/*
 * Doubly linked list whose nodes are memory-manager blocks, while the items stay the caller's
 * property until Clear is told to dispose of them. Add, Remove and Clear keep head, tail and count
 * in step, with both ends null once the list is empty. It does no locking, so threads that share a
 * list must serialise their calls.
 */
#pragma once
// A linked list of items; new items go to the head.

#include <cstdint>

#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

template <typename T>
class SLinkedList {
public:
    struct Node {
        Node* next;
        Node* previous;
        T* item;
    };

    SLinkedList() = default;
    ~SLinkedList() { Clear(HASH_KEEP); }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    void Add(T* item) {
        auto* node = static_cast<Node*>(Mem_Alloc(sizeof(Node)));
        node->item = item;
        node->next = head;
        if (head)
            head->previous = node;
        else
            tail = node;
        head = node;
        ++count;
    }

    // Unlinks the first node holding the item; false when none does.
    bool Remove(T* item) {
        // The search starts at the newest node, so of an item added twice the later entry goes and
        // the earlier stays. The item itself is not freed.
        for (Node* node = head; node; node = node->next) {
            if (node->item != item) continue;
            if (node->previous)
                node->previous->next = node->next;
            else
                head = node->next;
            if (node->next)
                node->next->previous = node->previous;
            else
                tail = node->previous;
            Mem_Free(node);
            --count;
            return true;
        }
        return false;
    }

    // Frees every node; deleteMode 1 deletes the items, 2 frees them, others keep them.
    void Clear(int deleteMode) {
        Node* node = head;
        while (node) {
            // Read before Mem_Free, since the node's memory is gone afterwards.
            Node* next = node->next;
            if (node->item) {
                if (deleteMode == HASH_DELETE)
                    delete node->item;
                else if (deleteMode == HASH_FREE)
                    Mem_Free(node->item);
            }
            Mem_Free(node);
            node = next;
        }
        head = tail = nullptr;
        count = 0;
    }

    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;
};
