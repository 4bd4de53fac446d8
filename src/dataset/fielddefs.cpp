/*
 * Keeps a dataset's column definitions as an ordered list. Add appends a definition and returns
 * the stored copy. Lookups match names without letter case and return the first match in list
 * order. Equality compares the definitions position by position.
 */
#include "dataset/field.h"

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    m_defs.append(def);
    // The reference points into the list, and a later Add may reallocate it, so use it before
    // adding again. Precision stays 0 (not set) unless set through this reference.
    return m_defs.last();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_defs[i];
}

// Unlike IndexOf, names compare with letter case here, and order counts: the same definitions in
// another order are unequal.
bool TFieldDefs::operator==(const TFieldDefs& o) const {
    if (m_defs.size() != o.m_defs.size())
        return false;
    for (int i = 0; i < m_defs.size(); ++i) {
        const TFieldDef& a = m_defs[i];
        const TFieldDef& b = o.m_defs[i];
        if (a.Name != b.Name || a.DataType != b.DataType || a.Size != b.Size || a.Precision != b.Precision ||
            a.Required != b.Required)
            return false;
    }
    return true;
}
