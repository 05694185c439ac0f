/*
 * Converts game IDs between 32-bit integers in memory and little-endian bytes in a blob, so the
 * stored bytes do not depend on the host's byte order.
 */
#include "gamedb/tree/idblob.h"

#include <algorithm>

#include <QtEndian>

namespace kelbo {

QByteArray idsToBlob(const int32_t* ids, size_t count)
{
    QByteArray blob(static_cast<int>(count * 4), Qt::Uninitialized);
    char* out = blob.data();
    for (size_t i = 0; i < count; ++i) qToLittleEndian<qint32>(ids[i], out + i * 4);
    return blob;
}

QVariant idBlobValue(const int32_t* ids, size_t count)
{
    if (count == 0) return QVariant(QVariant::ByteArray);
    return QVariant(idsToBlob(ids, count));
}

void appendIdsFromBlob(std::vector<int32_t>& ids, const QByteArray& blob)
{
    const int n = blob.size() / 4;
    const char* in = blob.constData();
    ids.reserve(ids.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids.push_back(qFromLittleEndian<qint32>(in + i * 4));
}

std::vector<int32_t> idUnion(const std::vector<QByteArray>& blobs)
{
    std::vector<int32_t> ids;
    for (const QByteArray& blob : blobs) appendIdsFromBlob(ids, blob);
    // std::unique drops only neighbouring repeats, so the sort has to come first: blobs with 7 3
    // and 3 9 become 3 3 7 9, then 3 7 9.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace kelbo
