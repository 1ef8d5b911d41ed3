// H.264 in the form a tavrel file stores it: access units as length-prefixed NAL units
// (4-byte lengths) described by an avcC record. Encoders give Annex B start-code streams.
#pragma once

#include <QByteArray>
#include <QVector>

namespace H264Config {
// The NAL units of an Annex B stream (start codes 00 00 01 or 00 00 00 01), without their
// start codes. Bytes before the first start code are ignored.
QVector<QByteArray> annexBUnits(const QByteArray &stream);
// The units of an Annex B access unit, each preceded by its 4-byte big-endian length.
QByteArray lengthPrefixed(const QByteArray &annexB);
// avcC record (version 1, 4-byte lengths) from the sequence and picture parameter sets
// found in an Annex B stream; empty when either kind is missing.
QByteArray avcConfigFromAnnexB(const QByteArray &annexB);
} // namespace H264Config
