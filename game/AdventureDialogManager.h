#pragma once
#include "core/DialogManager.h"

#include <cstdint>
#include <map>
#include <string>

class CByteReader;
class CByteWriter;

// The game's dialogue manager: the engine's, plus the registry of what the
// player has heard. Starting a subject and ending a retort mark them told;
// scripts set and ask the registry; saved games carry it.
//
// Question and reply ids ("Q_..", "R_..") are kept per dialogue: their key
// is the script global "sDialName", "_", then the id, while that name is set.
// Plain numbers and every other id are their own key.
class CAdventureDialogManager : public CDialogManager {
public:
    // The longest key the save record holds.
    static constexpr size_t kMaxKey = 255;

    CAdventureDialogManager() = default;
    ~CAdventureDialogManager() override;

    // The engine's reset, then the registry is emptied.
    void ResetSubjects() override;
    // The subject is marked told, then the engine starts it.
    bool StartSubject(const char* name) override;
    // A retort that really ends is marked told under its number.
    bool EndRetort(int32_t textId) override;

    // False, with nothing stored, for a key over 255 bytes (it could not be
    // read back from a save).
    bool SetRetortTold(const std::string& id);
    bool HasRetortBeenTold(const std::string& id) const;
    // The key of id while the dialogue's name is dialogName.
    static std::string QualifyKey(const std::string& id, const std::string& dialogName);
    const std::map<std::string, uint8_t>& GetToldRetorts() const { return m_told; }

    // The count, then each key as an int32 length and its bytes, in key order.
    bool SaveToldRetorts(CByteWriter& out) const;
    // Replaces the registry; false, with the registry unchanged, for a short
    // record, a negative or impossible count or a key over 255 bytes.
    bool LoadToldRetorts(CByteReader& in);

private:
    std::string Key(const std::string& id) const;

    std::map<std::string, uint8_t> m_told;
};
