#pragma once
// The music device behind legacy music's device commands: a music file opened under an alias is
// decoded whole (MP3) into a mixer buffer and played on a source of its own, so it is mixed with
// every other sound. It answers "open NAME type T alias A", then "play A [repeat]", "pause A",
// "stop A", "seek A to start", "status A mode" (playing, paused or stopped), "setaudio A volume to
// N" (N of 1000), "set A ..." (accepted) and "close A".

// Installs the device into the host's device commands (start-up).
void MusicDevice_Install();
// Closes every open element (their sources and buffers go back to the mixer).
void MusicDevice_CloseAll();
