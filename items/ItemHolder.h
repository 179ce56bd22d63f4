#pragma once
#include <functional>

class CItem;

// Whatever keeps an item by pointer without owning it (an inventory, a
// dragged object, a widget's item, an object in hand, the cursor) holds a
// CItemHolder whose callback lets go of that item. Deleting an item calls
// every holder's callback, so nothing is left pointing at a freed item,
// whoever deleted it.
//
// A callback runs inside the item's destructor: it drops its pointers and
// may end what it kept (a drag), but it must not use the item.
class CItemHolder {
public:
    using LetGo = std::function<void(const CItem* item)>;

    explicit CItemHolder(LetGo letGo);
    ~CItemHolder();
    CItemHolder(const CItemHolder&) = delete;
    CItemHolder& operator=(const CItemHolder&) = delete;

    // Called by the item's destructor.
    static void LetGoEverywhere(const CItem* item);

private:
    LetGo m_letGo;
};
