#pragma once

namespace engine {

// Registers the audio module with the asset and component tables: the loader of "AudioClip"
// assets (assets/<path>.wav, 16-bit PCM, or .ogg, Ogg Vorbis) and the AudioSource component,
// so scenes and templates can name it.
void RegisterAudioAssetLoaders();

}  // namespace engine
