#pragma once
// The sound system's own library prints its complaints (no card, no configuration) straight to
// standard error. Called before the audio subsystem starts, this silences them: the runner says in
// one line of its own what became of the sound.

void HostAudio_QuietTheSoundLibrary();
