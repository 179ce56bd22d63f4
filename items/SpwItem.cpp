#include "items/SpwItem.h"

#include "core/level/Decor.h"

#include <strings.h>

namespace {

std::string BaseName(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool HasSpwExtension(const std::string& file)
{
    const size_t dot = file.rfind('.');
    return dot != std::string::npos && strcasecmp(file.c_str() + dot, ".SPW") == 0;
}

}  // namespace

CSpwItem::CSpwItem(std::string name, std::string file)
    : CItem(std::move(name), kSpw), m_file(std::move(file)),
      m_contentKind(HasSpwExtension(m_file) ? kSpriteWorld : kMovie)
{
}

bool CSpwItem::RegisterLoader() { return AddLoader("CSpwItem", nullptr, nullptr, nullptr, 88); }

void CSpwItem::GetStateKey(std::string& first, std::string& second) const
{
    const std::string name = BaseName(m_file);
    first = name.substr(0, 2);
    second = name.size() > 3 ? name.substr(3, 1) : std::string();
}

std::string CSpwItem::GetStateKey() const
{
    std::string first, second;
    GetStateKey(first, second);
    return first + second;
}

void CSpwItem::SaveAnimState(CDecor& decor) const { decor.GetSavedAnimStates()[GetStateKey()] = m_animation; }

bool CSpwItem::RestoreAnimState(CDecor& decor)
{
    const auto& states = decor.GetSavedAnimStates();
    const auto found = states.find(GetStateKey());
    if (found == states.end())
        return false;
    m_animation = found->second;
    return true;
}

bool CSpwItem::PlayAnim(const char* animation, int32_t frame, int32_t)
{
    m_animation = {animation ? animation : "", 0, frame};
    return true;
}

bool CSpwItem::PlayAnimNoTimeReset(const char* animation, int32_t frame, int32_t flag)
{
    return PlayAnim(animation, frame, flag);
}

int32_t CSpwItem::StopAnim()
{
    m_animation = {};
    return 0;
}
