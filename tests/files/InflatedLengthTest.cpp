// Every reader that sizes a buffer from a length in its file, given a small
// file whose length claims far more than the file holds: nothing larger than
// the file may be allocated while it is read.
#include "core/InputRecorder.h"
#include "core/SaveManager.h"
#include "core/level/Level.h"
#include "engine3d/DbCodec.h"
#include "engine3d/SceneDatabase.h"
#include "files/StringManager.h"
#include "framework/BufferSurface.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "files/bigfile/BigFileCodec.h"
#include "files/bigfile/BigFileManager.h"
#include "files/bigfile/Rivare.h"
#include "framework/Exception.h"
#include "framework/Tga.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureSaveManager.h"
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/WorkshopChunk.h"
#include "items/ItemSoundSet.h"
#include "items/JP6Loader.h"
#include "items/JpegStream.h"
#include "items/SpwItem.h"
#include "platform/DebuggerLink.h"
#include "platform/MessageBox.h"
#include "script/ScriptManager.h"
#include "sound/Adpcm.h"
#include "sound/ApcReader.h"
#include "sound/HnmPlayer.h"
#include "sound/OggReader.h"
#include "sound/SoundManager.h"
#include "sound/WavReader.h"
#include "sound/WaveFileReader.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/BigFileEncoder.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/HnmWriter.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/MemoryCodecInput.h"
#include "tests/support/OggWriter.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SaveFileWriter.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/SequenceWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"
#include "tests/support/StringTableWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TgaFixture.h"
#include "tests/support/VariableStreamWriter.h"
#include "ui/JpegItem.h"
#include "views3d/3DItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// Requests above this are refused rather than taken: a reader that trusts a
// length fails the test without using the memory.
constexpr size_t kRefuseAbove = size_t(64) << 20;

// Readers work in fixed buffers of up to 16 KiB: fixtures are made larger
// than those wherever bytes can follow.
constexpr size_t kPadded = 32768;

void PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// The file of the report: a RIFF size of 0x7FFFFFF0, a 16-bit mono "fmt "
// chunk and a "data" chunk that declares 0x7FFFFF00 bytes and holds 2000.
Bytes LongWav()
{
    Bytes wav = CRiffWriter().Format(1, 1, 22050, 16).Chunk("data", Bytes(2000, 0x11), 0x7FFFFF00).Build();
    PutU32(wav, 4, 0x7FFFFFF0);
    return wav;
}

// Noise over two pages, the last claiming 0x1FFFFFF0 frames; a long comment
// makes the file larger than the sound it holds.
Bytes LongOgg()
{
    const Bytes ogg = EncodeOgg(MakeNoise(8000, 1, 7, 8000), 1, 22050, 1.0f, std::string(49152, 'c'));
    return RaiseLastGranule(ogg, 0x1FFFFFF0);
}

// A short sound whose header claims 0x1FFFFFF0 samples.
Bytes LongApc()
{
    Bytes apc = EncodeApc(MakeTone(4000, 1, 22050, 440, 8000), 22050, false);
    PutU32(apc, 12, 0x1FFFFFF0);
    return apc;
}

Bytes Tga()
{
    STgaFixture tga;
    tga.width = tga.height = 0xFFFF;
    tga.pixelData = std::string(kPadded, '\x7F');
    const std::string bytes = WriteTgaFixture(tga);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes StringTable(bool longText)
{
    CStringTableWriter w;
    for (uint32_t id = 1; id <= 20; ++id)
        w.Add(id, "text " + std::to_string(id), "voice");
    if (longText)
        w.SetTextLength(3, 0x7FFFFFF0);
    else
        w.SetCount(0x7FFFFFF0);
    return w.Build();
}

Bytes Level()
{
    CLevelFileWriter w("Level");
    LevelFileScene scene;
    scene.name = "Scene";
    scene.scriptFile = "Scene.scp";
    w.AddDecor("Decor", "D").scenes.push_back(scene);
    Bytes bytes = w.Build();
    PutU32(bytes, 0, 0x7FFFFFF0);  // the level name's length
    return bytes;
}

// A scene database up to the count of its first mesh's material names.
CDbOutput SceneDatabaseHead()
{
    CDbOutput out;
    out.WriteMarker();
    out.WriteU32(CSceneDatabase::kNewestVersion);
    out.WriteI32(0);  // environment
    out.WriteI32(1);  // meshes
    out.WriteString("Mesh");
    out.WriteU32(18);
    out.WriteString("Mesh");
    out.WriteString("");
    for (int i = 0; i < 15; ++i)
        out.WriteF32(0.0f);  // the box
    for (int i = 0; i < 3; ++i)
        out.WriteI32(0);
    return out;
}

// A scene database whose first mesh lists 0x7FFFFFF0 material names.
Bytes SceneDatabase()
{
    CDbOutput out = SceneDatabaseHead();
    out.WriteI32(0x7FFFFFF0);
    Bytes bytes = out.Bytes();
    bytes.resize(bytes.size() + 1000, 0);
    return bytes;
}

// A scene database whose first mesh lists as many material names as the
// rest of the file could hold, and holds none.
Bytes UnbackedSceneDatabase()
{
    CDbOutput out = SceneDatabaseHead();
    out.WriteI32(int32_t((kPadded - out.Bytes().size() - 4) / 4));
    Bytes bytes = out.Bytes();
    bytes.resize(kPadded, 0xFF);
    return bytes;
}

Bytes Save(bool thumbnail)
{
    CSaveFileWriter w;
    w.Header(3, "Save", "2024-01-01");
    if (thumbnail)
        w.I32(0x7FFF).I32(0x7FFF).Raw(std::string(1000, '\0'));
    else
        w.U8(2).I32(0x7FFFFFF0).Raw(std::string(1000, 'a'));
    const std::string& bytes = w.Bytes();
    return Bytes(bytes.begin(), bytes.end());
}

// The entry "a" claims 0x7FFFFFF0 bytes; "b" holds its 32 KiB.
Bytes ArchiveOf(uint32_t compressed)
{
    CBigFileWriter w;
    w.AddRaw("a", Bytes(1000, 0x55), 0x7FFFFFF0, compressed);
    w.AddFile("b", Bytes(kPadded, 0x66));
    return w.Build();
}

// An archive whose root directory claims 0x7FFFFFF0 entries and lists one:
// the entry "b" and its 32 KiB.
Bytes LongDirectory()
{
    CBigFileWriter w;
    w.AddFile("b", Bytes(kPadded, 0x66));
    Bytes bytes = w.Build();
    PutU32(bytes, 32, 0x7FFFFFF0);  // the first word of the tree
    return bytes;
}

// A compressed stream whose header claims 0x7FFFFFF0 bytes.
Bytes CompressedStream()
{
    CBigFileEncoder encoder;
    for (size_t i = 0; i < kPadded; ++i)
        encoder.PutLiteral(uint8_t(i * 7));
    return encoder.Finish(0x7FFFFFF0);
}

Bytes Jp6()
{
    std::array<SJP6Face, 6> faces = MarkedCubeFaces(8);
    return WriteJP6(0x20001, 0xFFFF, 0xFFFF, faces);
}

Bytes Hnm()
{
    CHnmWriter w(0xFFFF, 0xFFFF);
    w.AddRecord({{"JP", 0, Bytes(1000, 0)}});
    return w.Build();
}

// A movie of 16 x 16 pictures whose second record claims 0xFFFFF0 bytes.
Bytes HnmRecord()
{
    CHnmWriter w(16, 16);
    w.AddRecord({{"JP", 0, EncodeMovieJpeg(MakeMoviePicture(16, 16, 0), 16, 16)}});
    Bytes record = {0xF0, 0xFF, 0xFF, 0};
    record.resize(kPadded, 0);
    w.AddRawRecord(record);
    return w.Build();
}

// The movie played from memory until its reader stops.
void PlayMovie(const Bytes& movie)
{
    CHnmPlayer player;
    player.Init(CHnmPlayer::kVersion, 0, nullptr);
    player.SetSource(kHnmSourceMemory);
    if (player.Open(movie.data(), kHnmOutput32, movie.size()) != kHnmOk)
        return;
    Bytes output(16 * 16 * 4);
    if (player.Start(output.data(), kHnmStartMemory, nullptr, 4, output.size()) != kHnmOk)
        return;
    for (int i = 0; i < 200 && player.IsPlaying() && player.GetError() == kHnmOk; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    player.Stop();
}

Bytes Padded(Bytes bytes)
{
    bytes.resize(std::max(bytes.size(), kPadded), 0);
    return bytes;
}

// A 16 x 16 picture whose frame header claims 60000 x 60000 pixels (the
// decoder's own limit is 65500).
Bytes LargeJpeg()
{
    Bytes jpeg = EncodeMovieJpeg(MakeMoviePicture(16, 16, 0), 16, 16);
    for (size_t at = 2; at + 9 <= jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            for (size_t field : {at + 5, at + 7}) {
                jpeg[field] = 60000 >> 8;
                jpeg[field + 1] = 60000 & 0xFF;
            }
            break;
        }
    }
    return Padded(jpeg);
}

// A saved table whose value is a string of 0x7FFFFFF0 bytes holding 1000.
Bytes LongSavedString()
{
    CVariableStreamWriter w;
    w.Table("T", 1).String("key").String(0x7FFFFFF0, std::string(1000, 'x'));
    return Padded(Bytes(w.Bytes().begin(), w.Bytes().end()));
}

// A short sequence of keys, then the zeros of the padding after its end record.
Bytes Sequence()
{
    const std::string bytes = CSequenceWriter().Press(2, 10).Press(3, 100).Build();
    return Padded(Bytes(bytes.begin(), bytes.end()));
}

// A debugger frame that announces size data bytes and holds the padding.
Bytes DebuggerFrame(uint32_t size)
{
    CByteWriter out;
    out.PutU32(5);
    out.PutU32(size);
    out.PutText(std::string(1000, 'v'));
    return Padded(out.Bytes());
}

// Bytes that begin with the given 32-bit values, padded.
Bytes Words(std::initializer_list<int32_t> values)
{
    CByteWriter out;
    for (int32_t value : values)
        out.PutI32(value);
    return Padded(out.Bytes());
}

// The words, then a count as large as the rest of the file could hold in
// records of recordSize bytes, then bytes that no record begins with: a count
// that passes the size check but that the file cannot back.
Bytes UnbackedCount(std::initializer_list<int32_t> values, size_t recordSize)
{
    CByteWriter out;
    for (int32_t value : values)
        out.PutI32(value);
    out.PutI32(int32_t((kPadded - out.Size() - 4) / recordSize));
    Bytes bytes = out.Bytes();
    bytes.resize(kPadded, 0xFF);
    return bytes;
}

using Read = std::function<void()>;

// The file "Long" for the sound readers, and a sound library to load it.
struct SoundLoad {
    CSoundFiles files;
    CSoundManager manager;

    explicit SoundLoad(const Bytes& bytes)
    {
        files.Add("Long", bytes);
        files.Loose();
    }

    template <class Context>
    Read Through(SoundOpenProc open, SoundReadProc read, SoundCloseProc close)
    {
        return [this, open, read, close] {
            Context context;
            context.files = &files.Loose();
            SoundWave wave;
            if (manager.LoadSound("Long", &wave, open, read, close, &context, 0))
                manager.FreeWave(&wave);
        };
    }
};

// The entry "a" of an archive read through the archive manager.
Read ArchiveEntry(CTemporaryFolder& folder, const Bytes& archive)
{
    folder.Write("Long.bf", std::string(archive.begin(), archive.end()));
    return [path = folder.File("Long.bf")] {
        CBigFileManager manager;
        manager.Initialize(kBigFileLibraryVersion);
        if (!manager.OpenArchive(path))
            return;
        int handle = 0;
        if (!manager.OpenFile("a", handle, kBigFileBinary))
            return;
        uint8_t buffer[256];
        size_t read = 0;
        manager.ReadFile(handle, buffer, sizeof buffer, &read);
    };
}

struct Case {
    const char* reader;
    std::function<Bytes()> build;
    // Puts the file where its reader looks (outside the watch), and answers
    // the reading.
    std::function<Read(const Bytes&)> prepare;
};

TEST(InflatedLengths, NothingLargerThanTheFileIsAllocated)
{
    InstallFastIOProc();
    Adpcm_Init(kAdpcmVersion);
    Platform::SetMessageBoxHandler([](const char*, const char*, unsigned) {});
    CTemporaryFolder folder;
    std::unique_ptr<SoundLoad> sound;
    auto inMemory = [](void (*read)(const Bytes&)) {
        return [read](const Bytes& b) -> Read { return [read, &b] { read(b); }; };
    };
    const Case cases[] = {
        {"WAV data chunk", LongWav,
         [&](const Bytes& b) {
             sound = std::make_unique<SoundLoad>(b);
             return sound->Through<WavReaderContext>(WavOpen, WavRead, WavClose);
         }},
        {"WAV data chunk, the library's reader", LongWav,
         [&](const Bytes& b) -> Read {
             folder.Write("Long.wav", std::string(b.begin(), b.end()));
             sound = std::make_unique<SoundLoad>(b);
             return [&, path = folder.File("Long.wav")] {
                 WaveReaderContext context;
                 SoundWave wave;
                 if (sound->manager.LoadSound(path.c_str(), &wave, WaveFileOpen, WaveFileRead, WaveFileClose,
                                              &context, 0))
                     sound->manager.FreeWave(&wave);
             };
         }},
        {"Ogg last granule", LongOgg,
         [&](const Bytes& b) {
             sound = std::make_unique<SoundLoad>(b);
             return sound->Through<OggReaderContext>(OggOpen, OggRead, OggClose);
         }},
        {"APC sample count", LongApc,
         [&](const Bytes& b) {
             sound = std::make_unique<SoundLoad>(b);
             return sound->Through<ApcReaderContext>(ApcOpen, ApcRead, ApcClose);
         }},
        {"TGA picture size", Tga,
         [](const Bytes& b) -> Read {
             auto in = std::make_shared<std::istringstream>(std::string(b.begin(), b.end()));
             return [in] {
                 CMipSurface image, palette;
                 TgaLoad(*in, image, palette);
             };
         }},
        {"string table count", [] { return Padded(StringTable(false)); },
         inMemory([](const Bytes& b) { CStringManager().Load(b); })},
        {"string table text length", [] { return Padded(StringTable(true)); },
         inMemory([](const Bytes& b) { CStringManager().Load(b); })},
        {"level name length", [] { return Padded(Level()); },
         inMemory([](const Bytes& b) {
             std::string name;
             CLevel* level = nullptr;
             CLevel::Load(b, "long.lvl", name, level);
             delete level;
         })},
        {"scene database list count", [] { return Padded(SceneDatabase()); },
         inMemory([](const Bytes& b) {
             try {
                 CSceneDatabase().LoadFromBytes(b);
             } catch (const Ondrel::CException&) {
             }
         })},
        {"scene database list count the file cannot back", UnbackedSceneDatabase,
         inMemory([](const Bytes& b) {
             try {
                 CSceneDatabase().LoadFromBytes(b);
             } catch (const Ondrel::CException&) {
             }
         })},
        {"saved game thumbnail", [] { return Padded(Save(true)); },
         inMemory([](const Bytes& b) { CSaveManager().LoadFrom(b, true); })},
        {"saved game thumbnail, the game's saves", [] { return Padded(Save(true)); },
         inMemory([](const Bytes& b) { CAdventureSaveManager().LoadFrom(b, true); })},
        {"saved game text length", [] { return Padded(Save(false)); },
         inMemory([](const Bytes& b) { CSaveManager().LoadFrom(b, false); })},
        {"archive entry size", [] { return ArchiveOf(0); },
         [&](const Bytes& b) { return ArchiveEntry(folder, b); }},
        {"archive compressed entry size", [] { return ArchiveOf(1); },
         [&](const Bytes& b) { return ArchiveEntry(folder, b); }},
        {"archive directory count", LongDirectory, [&](const Bytes& b) { return ArchiveEntry(folder, b); }},
        {"compressed stream size", CompressedStream,
         inMemory([](const Bytes& b) {
             CMemoryCodecInput input(b);
             CBigFileCodec codec;
             codec.Initialize(CBigFileCodec::kVersion);
             codec.SetIO(&input, 64);
             if (codec.Open() >= 0) {
                 uint8_t out[256];
                 codec.Read(out, sizeof out);
             }
         })},
        {"JP6 face size", Jp6,
         inMemory([](const Bytes& b) {
             CFileManager files;
             CJP6Loader loader(files);
             loader.SetVersion("v2.00.00");
             loader.OpenData(b);
         })},
        {"HNM picture size", [] { return Padded(Hnm()); },
         inMemory([](const Bytes& b) { CHnmPlayer().ReadHeader(b, 0); })},
        {"HNM record size", HnmRecord, inMemory(PlayMovie)},
        {"JPEG picture size against the caller's image", LargeJpeg,
         [](const Bytes& b) -> Read {
             auto image = std::make_shared<CBufferSurface>(16, 16, CPixelFormat::kX8R8G8B8);
             return [image, &b] {
                 CJpegStream stream;
                 if (stream.ReadHeader(b))
                     stream.Decode(*image);
             };
         }},
        {"JPEG picture size, the interface's pictures", LargeJpeg,
         inMemory([](const Bytes& b) {
             CBufferSurface picture;
             CJpegItem::DecodePicture(b, picture);
         })},
        {"saved table string length", LongSavedString,
         [](const Bytes& b) -> Read {
             CScriptFixture& scripts = QuietSavedTableScripts();
             return [&scripts, &b] {
                 Bytes copy(b);
                 if (std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb")) {
                     scripts.Manager().LoadGlobalArray(stream);
                     std::fclose(stream);
                 }
             };
         }},
        {"input sequence", Sequence, inMemory([](const Bytes& b) { CInputRecorder::ReadSequence(b); })},
        {"debugger frame size", [] { return DebuggerFrame(0xFFFFFFF0); },
         inMemory([](const Bytes& b) {
             Platform::CDebuggerFrameReader reader;
             reader.Append(b.data(), b.size());
             while (reader.Next()) {
             }
         })},
        {"debugger frame size at the limit", [] { return DebuggerFrame(Platform::kDebuggerFrameLimit); },
         inMemory([](const Bytes& b) {
             Platform::CDebuggerFrameReader reader;
             reader.Append(b.data(), b.size());
             while (reader.Next()) {
             }
         })},
        {"workshop tab count", [] { return Words({0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             WorkshopChunk::Load(in, 0);
         })},
        {"workshop pile count", [] { return Words({0, 0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             WorkshopChunk::Load(in, 0);
         })},
        {"combination state element count", [] { return Words({0, 1, 0, 0, 0, 0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             CCombiManager().Load(in, 0);
         })},
        {"combination history count", [] { return Words({0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             LoadCombiHistory(in);
         })},
        {"combination history count the file cannot back",
         [] { return UnbackedCount({}, CCombiManager::kMinFormulaRecord); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             LoadCombiHistory(in);
         })},
        // An element's smallest record: its name's length, age, instance,
        // state and two flags.
        {"combination state element count the file cannot back", [] { return UnbackedCount({0, 1, 0, 0, 0}, 24); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             CCombiManager().Load(in, 0);
         })},
        {"told retorts count", [] { return Words({0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             CAdventureDialogManager().LoadToldRetorts(in);
         })},
        {"item sound set count", [] { return Words({0, 0, 0, 0, 0, 0, 0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             CItemSoundSet().Load(in);
         })},
        {"item text length", [] { return Words({0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             CItem::ReadString(in);
         })},
        {"sprite-world item animation count", [] { return Words({0, 0, 0x7FFFFFF0, 0, 0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             std::unique_ptr<ItemBlock> block;
             CSpwItem::Loader(in, block);
         })},
        {"3D item sound set count", [] { return Words({0, 0, 0, 0x7FFFFFF0}); },
         inMemory([](const Bytes& b) {
             CByteReader in(b);
             std::unique_ptr<ItemBlock> block;
             C3DItem::Loader(in, block);
         })},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.build();
        const Read read = c.prepare(bytes);
        size_t largest = 0;
        {
            CAllocationWatch watch(kRefuseAbove);
            try {
                read();
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << c.reader << ": an allocation was refused";
            }
            largest = watch.Largest();
        }
        EXPECT_LE(largest, bytes.size()) << c.reader << ": a file of " << bytes.size() << " bytes";
        sound.reset();
    }
    Platform::SetMessageBoxHandler({});
    RemoveFastIOProc();
}

}  // namespace
