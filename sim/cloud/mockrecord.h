#pragma once

// What a mock peer notes of its exchanges for the tests that look at them afterwards: a peer of
// the tests keeps every entry, the mock cloud program none (MockServerOptions::keepsRecords), as
// it serves a terminal for months and nothing of it reads them. List is a QList or a QStringList.
template <typename List>
class MockRecord {
public:
    using Entry = typename List::value_type;

    // Whether entries are kept; a record no longer kept forgets those it held.
    void keep(bool kept)
    {
        m_kept = kept;
        if (!kept)
            m_entries.clear();
    }
    bool kept() const { return m_kept; }

    // Notes the entry where entries are kept; its place in entries(), or -1.
    int note(const Entry& entry)
    {
        if (!m_kept)
            return -1;
        m_entries.append(entry);
        return m_entries.size() - 1;
    }

    const List& entries() const { return m_entries; }
    // The entry at a place note() gave, or nullptr for -1.
    Entry* at(int place) { return place >= 0 && place < m_entries.size() ? &m_entries[place] : nullptr; }

private:
    bool m_kept = true;
    List m_entries;
};
