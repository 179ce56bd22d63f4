#pragma once
// The big-file library: archives (".bf") holding a tree of stored or
// compressed files. A caller opens the library with the version of this
// header and reads entries through CBigFileManager handles.

// The version this header describes; CBigFileManager::Initialize is given it.
constexpr int kBigFileLibraryVersion = 2070;
constexpr const char kBigFileLibraryBanner[] = "Vexa BigFile Library Version 2.07.0";

// Entry open modes.
constexpr int kBigFileBinary = 0x8000;
constexpr int kBigFileText = 0x4000;

// Last-error codes, with their texts from CBigFile::GetErrorText.
enum BigFileError : int {
    kBigFileNoError = -5000,
    kBigFileUndefined = -5050,
    kBigFileCannotOpen = -5100,
    kBigFileIoError = -5110,
    kBigFileNoMemory = -5120,
    kBigFileFatal = -5130,
    kBigFileBadParameter = -5360,
    kBigFileStackFull = -5500,
    kBigFileStackEmpty = -5510,
    kBigFileNoMoreEntries = -5520,
    kBigFileInvalid = -5530,
    kBigFileSeekError = -5540,
    kBigFileBadHandle = -5550,
    kBigFileNoCriticalSection = -5560,
    kBigFileDecoderError = -5570,
    kBigFileCompressedText = -5580,
};
