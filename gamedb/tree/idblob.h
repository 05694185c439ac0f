#pragma once
// The game-ID blobs of table Tree (WinSet, DrawSet, LossSet): 32-bit signed
// integers, little-endian, concatenated without header or separator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QVariant>

namespace kelbo {

QByteArray idsToBlob(const int32_t* ids, size_t count);
// The value to bind for a set: a null blob when it is empty, never a
// zero-length one.
QVariant idBlobValue(const int32_t* ids, size_t count);
// Appends floor(size / 4) IDs of a blob; a shorter tail is ignored.
void appendIdsFromBlob(std::vector<int32_t>& ids, const QByteArray& blob);
// The union of blobs, ascending, without repeats.
std::vector<int32_t> idUnion(const std::vector<QByteArray>& blobs);

}  // namespace kelbo
