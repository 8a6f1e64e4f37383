#pragma once
// What the item queries (the Item members defined in ItemQueries.cpp) need besides
// the Item class itself: a guard for containers that hold themselves, and the check
// that the entries the queries recognise by role are in the item tables.
#include <vector>

#include "rpg/ItemDatabase.h"

namespace drav {

// Marks one world container as being summed up (weight, value) on this thread for as
// long as the object lives. A container item whose container is already being summed
// (a container inside itself, which only bad saved data can make) counts as empty
// instead of recursing without end.
class ContainerVisit {
public:
    explicit ContainerVisit(int containerId);
    ~ContainerVisit();
    ContainerVisit(const ContainerVisit&) = delete;
    ContainerVisit& operator=(const ContainerVisit&) = delete;

    // False when the container was already being summed further up this thread.
    bool first() const { return first_; }

private:
    int id_;
    bool first_;
};

// The entries the item queries recognise by role (RpgIds.h) that the tables lack or
// hold with the wrong kind.
std::vector<ItemDataFault> checkItemQueryContent(const ItemDatabase& db);

}  // namespace drav
