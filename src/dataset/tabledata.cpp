#include "dataset/tabledata.h"

#include <algorithm>
#include <atomic>

namespace {

quint64 newLayoutStamp() {
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

void TTableData::reset(const TFieldDefs& defs) {
    m_defs = defs;
    m_columns.clear();
    m_columns.resize(defs.Count());
    for (int f = 0; f < defs.Count(); ++f) {
        m_columns[f].type = defs[f].DataType;
        m_columns[f].storage = storageClassOf(defs[f].DataType);
    }
    m_ids.clear();
    m_live.clear();
    m_liveCount = 0;
    m_nextId = 1;
    m_maxId = 0;
    m_idsAscending = true;
    m_layoutStamp = newLayoutStamp();
}

void TTableData::setNextId(qint64 id) {
    m_nextId = std::max(id, m_maxId + 1);
}

void TTableData::reserve(int count) {
    m_ids.reserve(count);
    m_live.reserve(count);
    for (TColumn& c : m_columns) {
        c.isNull.reserve(count);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.reserve(count);
            break;
        case TStorageClass::Float:
            c.floats.reserve(count);
            break;
        case TStorageClass::Text:
            c.texts.reserve(count);
            break;
        case TStorageClass::Bytes:
            c.blobs.reserve(count);
            break;
        }
    }
}

int TTableData::appendSlot(qint64 id) {
    if (id < 0)
        id = m_nextId;
    if (id >= m_nextId)
        m_nextId = id + 1;
    m_maxId = std::max(m_maxId, id);
    m_idsAscending = m_idsAscending && (m_ids.empty() || id > m_ids.back());
    m_ids.push_back(id);
    m_live.push_back(1);
    ++m_liveCount;
    // Only the vector of the column's storage class grows; the others stay empty.
    for (TColumn& c : m_columns) {
        c.isNull.push_back(1);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.push_back(0);
            break;
        case TStorageClass::Float:
            c.floats.push_back(0.0);
            break;
        case TStorageClass::Text:
            c.texts.emplace_back();
            break;
        case TStorageClass::Bytes:
            c.blobs.emplace_back();
            break;
        }
    }
    return int(m_ids.size()) - 1;
}

void TTableData::kill(int slot) {
    if (m_live[slot]) {
        m_live[slot] = 0;
        --m_liveCount;
        // Release the heavy payload at once; the slot itself goes at the next compact().
        for (TColumn& c : m_columns) {
            if (c.storage == TStorageClass::Text)
                c.texts[slot] = QString();
            else if (c.storage == TStorageClass::Bytes)
                c.blobs[slot] = QByteArray();
        }
    }
}

std::vector<int> TTableData::compact() {
    m_layoutStamp = newLayoutStamp();
    const int n = slotCount();
    std::vector<int> map(n, -1);
    int w = 0;
    for (int r = 0; r < n; ++r) {
        if (!m_live[r])
            continue;
        map[r] = w;
        if (w != r) {
            m_ids[w] = m_ids[r];
            m_live[w] = 1;
            for (TColumn& c : m_columns) {
                c.isNull[w] = c.isNull[r];
                switch (c.storage) {
                case TStorageClass::Int:
                    c.ints[w] = c.ints[r];
                    break;
                case TStorageClass::Float:
                    c.floats[w] = c.floats[r];
                    break;
                case TStorageClass::Text:
                    c.texts[w] = std::move(c.texts[r]);
                    break;
                case TStorageClass::Bytes:
                    c.blobs[w] = std::move(c.blobs[r]);
                    break;
                }
            }
        }
        ++w;
    }
    m_ids.resize(w);
    m_live.resize(w);
    for (TColumn& c : m_columns) {
        c.isNull.resize(w);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.resize(w);
            break;
        case TStorageClass::Float:
            c.floats.resize(w);
            break;
        case TStorageClass::Text:
            c.texts.resize(w);
            break;
        case TStorageClass::Bytes:
            c.blobs.resize(w);
            break;
        }
    }
    m_liveCount = w;
    return map;
}

void TTableData::setNull(int slot, int f) {
    TColumn& c = m_columns[f];
    c.isNull[slot] = 1;
    if (c.storage == TStorageClass::Text)
        c.texts[slot] = QString();
    else if (c.storage == TStorageClass::Bytes)
        c.blobs[slot] = QByteArray();
    else if (c.storage == TStorageClass::Int)
        c.ints[slot] = 0;
    else
        c.floats[slot] = 0.0;
}

void TTableData::setInt(int slot, int f, qint64 v) {
    m_columns[f].ints[slot] = v;
    m_columns[f].isNull[slot] = 0;
}

void TTableData::setFloat(int slot, int f, double v) {
    m_columns[f].floats[slot] = v;
    m_columns[f].isNull[slot] = 0;
}

void TTableData::setText(int slot, int f, const QString& v) {
    m_columns[f].texts[slot] = v;
    m_columns[f].isNull[slot] = 0;
}

void TTableData::setBytes(int slot, int f, const QByteArray& v) {
    m_columns[f].blobs[slot] = v;
    m_columns[f].isNull[slot] = 0;
}
