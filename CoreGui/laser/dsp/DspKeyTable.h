#pragma once

#include <QtCore/QVector>
#include <cstdint>

// XOR keys of the Trocen and TopWisdom packet layers, kept in one place. The first entry of each
// list is the default key. Tests replace the lists to talk to their own peers.

QVector<uint8_t> trocenKeyCandidates();
QVector<uint8_t> topwisdomKeyCandidates();

// Replaces a list for the rest of the run; an empty list restores the built-in one.
void setTrocenKeyCandidates(const QVector<uint8_t>& keys);
void setTopwisdomKeyCandidates(const QVector<uint8_t>& keys);
