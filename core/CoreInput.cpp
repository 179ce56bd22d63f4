// The developer keys of the input recorder.
#include "core/Core.h"

#include "core/InputRecorder.h"
#include "framework/Keyboard.h"
#include "platform/PathResolver.h"

namespace {

// Lets a developer work the input recorder from the keyboard: while the modifier key is held, one
// key starts recording, one replays a sequence and one stops recording and names the file.
constexpr int32_t kAltKey = 122;
constexpr int32_t kRecordKey = 68;
constexpr int32_t kReplayKey = 85;
constexpr int32_t kWriteKey = 84;

}  // namespace

void CCore::HandleRecorderKeys()
{
    const CKeyboard& keyboard = GetKeyboard();
    if (!m_developerMode || !m_inputRecorder || !keyboard.IsEngineKeyDown(kAltKey))
        return;
    if (keyboard.IsEngineKeyDown(kRecordKey))
        m_inputRecorder->StartRecording(true);
    if (keyboard.IsEngineKeyDown(kReplayKey))
        m_inputRecorder->PlaySequence("scp/sequence.rec");
    if (keyboard.IsEngineKeyDown(kWriteKey)) {
        const std::optional<std::string> path =
            Platform::ResolvePath(m_fileManager.GetRootPath(), "cmn/cmn/scp/sequence.rec");
        // Recording is stopped even if the path cannot be resolved; the recorder then gets null
        // for a name.
        m_inputRecorder->StopRecording(path ? path->c_str() : nullptr);
    }
}
