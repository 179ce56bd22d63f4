#include "items/ItemHolder.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Never destroyed: items with static storage may go after it would.
std::vector<CItemHolder*>& Holders()
{
    static auto* holders = new std::vector<CItemHolder*>;
    return *holders;
}

// Callbacks may make or end holders (a drag ends, its widget goes) while the
// list is walked: a holder that goes leaves an empty slot until the walk is
// over, and one made during it is added at the end.
int s_walks = 0;

}  // namespace

CItemHolder::CItemHolder(LetGo letGo) : m_letGo(std::move(letGo)) { Holders().push_back(this); }

CItemHolder::~CItemHolder()
{
    std::vector<CItemHolder*>& holders = Holders();
    const auto found = std::find(holders.begin(), holders.end(), this);
    if (found == holders.end())
        return;
    if (s_walks > 0)
        *found = nullptr;
    else
        holders.erase(found);
}

void CItemHolder::LetGoEverywhere(const CItem* item)
{
    std::vector<CItemHolder*>& holders = Holders();
    ++s_walks;
    for (size_t i = 0; i < holders.size(); ++i)
        if (CItemHolder* holder = holders[i])
            holder->m_letGo(item);
    if (--s_walks == 0)
        std::erase(holders, nullptr);
}
