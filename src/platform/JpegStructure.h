#pragma once

#include <QByteArray>

// Whether bytes hold a whole JPEG: the start marker, well-formed segments,
// and the end marker after the last scan. A decoder fills a cut-off file
// with grey and reports success, so this is asked before decoding.
// Anything after the end marker (some cameras append data) is allowed.
namespace JpegStructure {
bool isComplete(const QByteArray& bytes);
} // namespace JpegStructure
