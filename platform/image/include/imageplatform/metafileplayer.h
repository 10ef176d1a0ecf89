// Playing a metafile into a bitmap.
#pragma once

#include <imageplatform/dibsection.h>

#include <cstddef>
#include <functional>

namespace ImagePlatform
{
// Plays a Windows metafile (with or without its placeable header) with its frame stretched onto
// the whole bitmap; text uses the URW base fonts. Calls are serialised: the player is not
// reentrant. False, with the bitmap unchanged, when the bytes are an enhanced metafile (ENOTSUP:
// there is no player for them), a metafile whose records do not lie inside the bytes, or one the
// player refuses (EINVAL); also when libwmf or libpng, loaded at the first metafile, cannot be
// loaded (ELIBACC). keepGoing, when given, is asked as the records play; when it answers false
// the playback stops and the answer is false (ECANCELED). It must not throw.
bool PlayMetafile(const void* bytes, std::size_t length, CDibSection& target,
                  const std::function<bool()>& keepGoing = {});

// True when the bytes begin like an enhanced metafile.
bool IsEnhancedMetafile(const void* bytes, std::size_t length);
// True when the bytes are a Windows metafile whose header and records, up to its end record, all
// lie inside them.
bool HasSoundWmfRecords(const void* bytes, std::size_t length);
} // namespace ImagePlatform
