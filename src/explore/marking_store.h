// The set of markings an exploration has stored, in the order it stored
// them: each marking packed (marking_layout.h) into a record of one arena,
// with the marking it was reached from and the transition that led there,
// so that the run to any marking can be rebuilt; a hash table of record ids
// finds a marking again.
//
// Records live in chunks of a fixed number of records (no chunk moves once
// allocated); a record is the parent id (4 bytes), the transition (4 bytes)
// and the marking's layout.bytes bytes. When a count outgrows its field or a
// list its slots, `relayout` re-packs every record in a new layout. The
// table holds per marking its id and the upper 32 bits of its hash
// (marking_hash.h: of the counts, not of their packing), the tag; its
// position comes from the tag alone, so the table grows without reading
// records and stays as it is when the layout changes. Every allocation
// happens before anything changes, so an allocation that fails
// (std::bad_alloc) leaves the store as it was.
//
// Invariant: ids 0 to count - 1 are stored, each exactly once in the table,
// and no two hold the same marking; the marking of id 0 has no parent; every
// other record's parent is a smaller id; `table` has a power-of-two size of
// at least min_slots and at most max_slots, more than count * 4 / 3; bytes()
// never exceeded max_bytes when an allocation was made; count <= max_count.
#pragma once

#include "explore/marking_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

typedef std::uint32_t marking_id_t;
constexpr marking_id_t no_marking = ~marking_id_t(0);
constexpr unsigned no_transition = ~0u;

enum class store_insert_t { fresh, known, full, stopped };

struct store_found_t {
    marking_id_t id = no_marking; // the marking's id (fresh or known); no_marking when full or stopped
    store_insert_t what = store_insert_t::full;
};

class marking_store_t
{
public:
    static constexpr std::uint64_t min_slots = 256;
    static constexpr std::uint64_t max_slots = std::uint64_t(1) << 32;
    // The most markings a store holds: the table's load stays at most 3/4.
    static constexpr std::uint64_t max_markings = max_slots / 4 * 3;
    static constexpr std::size_t header_bytes = 8;

    marking_layout_t layout;
    std::uint32_t stride = 0;      // bytes per record
    std::uint32_t chunk_shift = 0; // records per chunk: 1 << chunk_shift
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::uint64_t count = 0;
    std::vector<std::uint64_t> table; // (tag << 32) | id, or empty_slot
    std::uint64_t max_bytes;
    std::uint64_t max_count = max_markings; // at most max_markings
    // Asked while the table grows and while the records are packed anew
    // (every stop_interval entries or records; on nets of more than 16
    // places every stop_interval * 16 / places records): true leaves the
    // store as it was and the operation undone.
    std::function<bool()> stop;
    static constexpr std::uint64_t stop_interval = 1 << 16;

    std::uint64_t ctr_relayouts = 0;
    std::uint64_t ctr_table_growths = 0;
    std::uint64_t ctr_compares = 0; // records compared byte by byte on a tag match

    // An empty store for markings of widths.size() places in the layout of
    // these widths and list slots, whose storage may grow to max_bytes.
    marking_store_t(const std::vector<std::uint8_t>& widths, std::uint32_t list_slots, std::uint64_t max_bytes);
    marking_store_t(const marking_store_t&) = delete;
    marking_store_t& operator=(const marking_store_t&) = delete;

    unsigned places() const { return static_cast<unsigned>(layout.width.size()); }
    std::uint64_t size() const { return count; }
    // Bytes held by the records' chunks and the table.
    std::uint64_t bytes() const;

    const std::uint8_t* record(marking_id_t id) const
    {
        return chunks[id >> chunk_shift].get() + std::size_t(id & ((marking_id_t(1) << chunk_shift) - 1)) * stride;
    }
    const std::uint8_t* packed(marking_id_t id) const { return record(id) + header_bytes; }
    marking_id_t parent(marking_id_t id) const;
    unsigned transition(marking_id_t id) const; // no_transition for id 0

    // The packed words (layout.words of them) and the counts of a marking.
    void load(marking_id_t id, packed_word_t* w) const { load_marking(layout, packed(id), w); }
    void decode(marking_id_t id, tokens_t* m) const;
    std::vector<tokens_t> marking(marking_id_t id) const;

    // Finds the marking packed in w (hash: its marking_hash), or
    // stores it with its parent and transition. `full` when storing it
    // would take more than max_bytes or max_count markings, `stopped` when
    // `stop` said so while the table grew.
    store_found_t insert(const packed_word_t* w, std::uint64_t hash, marking_id_t parent, unsigned transition);

    // Re-packs every record in the layout of these widths and list slots,
    // which must hold every stored marking (no width narrower than before,
    // enough slots). Nothing changes when the two arenas together would
    // take more than max_bytes (no_room) or when `stop` says so (stopped).
    enum class relayout_t { done, no_room, stopped };
    relayout_t relayout(const std::vector<std::uint8_t>& widths, std::uint32_t list_slots);

private:
    // A chunk's records and 8 bytes more, so that a slot can be read with
    // one 8-byte load anywhere in a record.
    std::uint64_t chunk_bytes() const { return (std::uint64_t(1) << chunk_shift) * stride + 8; }
    std::uint64_t find(const packed_word_t* w, std::uint32_t tag, std::uint64_t& pos);
    bool grow_table();
    void place_slot(std::uint64_t slot);
};

// The run to a marking: the transitions from the initial marking, in order.
std::vector<unsigned> store_run(const marking_store_t& store, marking_id_t id);

// f(id, counts) for every stored marking, in the order stored.
template <class F> void for_each_marking(const marking_store_t& store, F&& f)
{
    std::vector<tokens_t> m(store.places());
    for (std::uint64_t id = 0; id < store.size(); ++id) {
        store.decode(static_cast<marking_id_t>(id), m.data());
        f(static_cast<marking_id_t>(id), std::span<const tokens_t>(m));
    }
}
