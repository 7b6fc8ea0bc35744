#pragma once

namespace engine {

// Registers the loader of "AudioClip" assets: assets/<path>.wav (16-bit PCM) or .ogg.
void RegisterAudioAssetLoaders();

}  // namespace engine
