#pragma once
// Installing and removing a font file of the game: the file goes to the
// user's font folder under its own name. Registering needs a name for the
// font, as the original registration did; the folder itself is where
// fontconfig finds registered fonts.

// False for a missing path, for registering without a name, when the copy
// fails or when the file holds no font.
bool InstallFontFile(const char* path, bool registerFont, const char* valueName);

// Deletes the installed copy; false for a missing path or when nothing was
// deleted.
bool RemoveFontFile(const char* path, const char* valueName);
