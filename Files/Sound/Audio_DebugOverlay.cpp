// The audio debug view, drawn through the debug overlay's text and rectangle calls while the mixer's
// lock keeps the device thread from changing the sources.
#include "Files/Sound/Audio_DebugOverlay.h"

#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayDrawing.h"
#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Mixer/MixTypes.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kOutline = 0x0FF00000;
constexpr uint32_t kQueueColour = 0xFFFF0000;
constexpr int kTop = 100;
constexpr int kBoxWidth = 100;
constexpr int kBoxStep = 105;

uint32_t StateColour(int32_t state) {
    if (state == AL_PAUSED) return 0xFF00FFFF;
    if (state == AL_STOPPED) return 0xFF0000FF;
    return kWhite;
}

// A source belongs to the voice that uses it: voice i plays on the core's source i. (Source names
// do not follow voice numbers once the channel count has changed.)
bool VoiceActive(int32_t sourceName) {
    for (size_t i = 0; i < g_Audio.sources.size(); ++i) {
        if (g_Audio.sources[i] != sourceName) continue;
        return i < g_Audio.voices.size() && g_Audio.voices[i] && g_Audio.voices[i]->active;
    }
    return false;
}

}  // namespace

void Audio_DrawDebugOverlay() {
    const int w3 = DebugViews_TextWidth("MMM", 3);
    const int w5 = DebugViews_TextWidth("MMMMM", 5);
    const int w8 = DebugViews_TextWidth("MMMMMMMM", 8);
    const int h = DebugViews_LineHeight();
    MixContextLock lock;
    if (!lock.context) return;
    DebugViews_PrintOutlined(10, kTop, kOutline, kWhite, "Audio Debug!");
    DebugViews_PrintOutlined(10, kTop + h, kOutline, kWhite, "Active Sources");
    int y = kTop + 2 * h;
    for (const MixSource* source = lock.context->sourceHead; source; source = source->next) {
        if (source->state != AL_PLAYING && source->state != AL_PAUSED && source->state != AL_STOPPED) continue;
        const uint32_t colour = StateColour(source->state);
        const MixBuffer* current = VoiceActive(source->name) ? source->currentBuffer : nullptr;
        int x = 10;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%d", source->name);
        x += w3;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%d", current ? current->name : -1);
        x += w3;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%d", source->buffersProcessed);
        x += w3;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%d", source->buffersQueued);
        x += w3;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%d", static_cast<int>(source->appliedGain * 65536.0f));
        x += w5;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%-10s", current ? current->Label() : "none");
        x += 2 * w8;
        DebugViews_PrintOutlined(x, y, kOutline, colour, "%08x", source->offset);
        x += w8;
        for (const MixBuffer* buffer = source->queueHead; buffer; buffer = buffer->queueNext) {
            DebugViews_DrawRect(static_cast<float>(x), static_cast<float>(y), kBoxWidth, static_cast<float>(h), colour);
            DebugViews_PrintOutlined(x + 40, y, 0, kQueueColour, "%d", buffer->name);
            // A buffer without frames has no play position to show.
            if (buffer == source->currentBuffer && buffer->frameCount > 0) {
                const float head = static_cast<float>(x) + static_cast<float>(source->offset) * kBoxWidth /
                                                               static_cast<float>(buffer->frameCount);
                DebugViews_DrawRect(head, static_cast<float>(y), 1, static_cast<float>(h), kQueueColour);
            }
            x += kBoxStep;
        }
        y += h;
    }
}

void Audio_DrawDebug() { COggAudio::DrawDebug(); }

void DebugOverlay_DrawViews() {
    const bool audio = (g_DebugOverlayFlags & kOverlayAudio) != 0;
    const bool sync = (g_DebugOverlayFlags & kOverlayAudioSync) != 0;
    if (!audio && !sync) return;
    // The overlay blends whatever the game's own state; the game's state comes back afterwards.
    const uint32_t blending = StateManager_GetRenderState(RS_BlendEnable);
    StateManager_SetRenderState(RS_BlendEnable, 1);
    if (audio) Audio_DrawDebugOverlay();
    if (sync) Audio_DrawDebug();
    StateManager_SetRenderState(RS_BlendEnable, blending);
}
