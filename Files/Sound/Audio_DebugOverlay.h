#pragma once
// The audio debug view: every source of the mixer with its state, buffers, gain, label and play
// position, and its buffer queue as a row of boxes with the play head. Nothing without a current
// mixer context.
void Audio_DrawDebugOverlay();
// The sync-group debug view of the group audio_sync_group_debug chose.
void Audio_DrawDebug();
// The audio views the debug overlay's flag word asks for, drawn once per frame after the GUI layer.
void DebugOverlay_DrawViews();
