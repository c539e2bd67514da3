/*
 * Stores each distinct marking once as a packed record behind its parent and transition, in
 * chunks, under ids counted from 0 in order of insertion. insert looks a marking up in an
 * open-addressed table of hash tags and ids, and appends a record when none matches. relayout
 * repacks the records for other widths, leaving ids and table alone. store_run follows the parents
 * back to id 0. Reaching a limit or being stopped leaves the stored markings intact.
 */
#include "explore/marking_store.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

// A table slot holds the tag (the hash's upper 32 bits) above the id; all ones marks a free slot.
constexpr std::uint64_t empty_slot = ~std::uint64_t(0);
constexpr std::uint64_t target_chunk_bytes = 256 * 1024;
constexpr std::uint32_t min_chunk_shift = 4;

std::uint32_t slot_tag(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
marking_id_t slot_id(std::uint64_t slot) { return static_cast<marking_id_t>(slot); }

// The table position of a tag: its top bits, as many as the table has.
std::uint64_t home(std::uint32_t tag, std::uint64_t slots)
{
    // The table size must be a power of two: with 16 slots the shift is 28, and tag 0xC0000000
    // starts at slot 12.
    return std::uint64_t(tag) >> (32 - std::countr_zero(slots));
}

std::uint32_t read_u32(const std::uint8_t* at)
{
    std::uint32_t x;
    std::memcpy(&x, at, 4);
    return x;
}

void write_u32(std::uint8_t* at, std::uint32_t x) { std::memcpy(at, &x, 4); }

} // namespace

marking_store_t::marking_store_t(const std::vector<std::uint8_t>& widths, std::uint32_t list_slots,
                                 std::uint64_t max_bytes_)
    : layout(make_layout(widths, list_slots)), max_bytes(max_bytes_)
{
    stride = static_cast<std::uint32_t>(header_bytes + layout.bytes);
    // A power of two of records per chunk lets a shift and a mask locate a record: a stride of 100
    // bytes gives 262144 / 100 = 2621, hence a shift of 11 and 2048 records.
    chunk_shift = std::max<std::uint32_t>(min_chunk_shift, std::bit_width(target_chunk_bytes / stride) - 1);
    table.assign(min_slots, empty_slot);
}

std::uint64_t marking_store_t::bytes() const { return chunks.size() * chunk_bytes() + table.size() * 8; }

marking_id_t marking_store_t::parent(marking_id_t id) const { return read_u32(record(id)); }

unsigned marking_store_t::transition(marking_id_t id) const { return read_u32(record(id) + 4); }

void marking_store_t::decode(marking_id_t id, tokens_t* m) const
{
    const std::uint8_t* bytes = packed(id);
    for (std::uint32_t k = 0; k + 1 < layout.word_begin.size(); ++k) {
        const packed_word_t x = stored_word(layout, bytes, k);
        for (std::uint32_t i = layout.word_begin[k]; i < layout.word_begin[k + 1]; ++i) {
            const unsigned p = layout.word_places[i];
            m[p] = (x >> layout.shift[p]) & field_max(layout.width[p]);
        }
    }
    for (const unsigned p : layout.listed)
        m[p] = 0;
    const packed_word_t mask = field_max(layout.slot_bits);
    for (std::uint32_t i = 0; i < layout.slots; ++i) {
        // Reading 8 bytes from the slot's first byte leaves at least 57 bits after the shift,
        // enough for a slot of up to 32 bits, so no slot needs two reads.
        const std::uint64_t bit = layout.list_bit + std::uint64_t(i) * layout.slot_bits;
        packed_word_t x;
        std::memcpy(&x, bytes + bit / 8, 8); // within the record or the chunk's spare bytes
        const std::uint32_t index = static_cast<std::uint32_t>((x >> (bit % 8)) & mask);
        if (index == layout.sentinel)
            break;
        m[layout.listed[index]] = 1;
    }
}

std::vector<tokens_t> marking_store_t::marking(marking_id_t id) const
{
    std::vector<tokens_t> m(places());
    decode(id, m.data());
    return m;
}

// The slot holding the marking packed in w, or empty_slot with `pos` at the
// free slot where it belongs.
std::uint64_t marking_store_t::find(const packed_word_t* w, std::uint32_t tag, std::uint64_t& pos)
{
    const std::uint64_t mask = table.size() - 1;
    for (pos = home(tag, table.size());; pos = (pos + 1) & mask) {
        const std::uint64_t s = table[pos];
        if (s == empty_slot)
            return empty_slot;
        if (slot_tag(s) != tag)
            continue;
        ++ctr_compares;
        // Equal tags don't prove equal markings; the packed bytes decide, so w must be in the
        // store's current layout.
        if (std::memcmp(packed(slot_id(s)), w, layout.bytes) == 0)
            return s;
    }
}

// Requires a free slot and a marking not yet in the table, as it compares nothing.
void marking_store_t::place_slot(std::uint64_t slot)
{
    const std::uint64_t mask = table.size() - 1;
    std::uint64_t pos = home(slot_tag(slot), table.size());
    while (table[pos] != empty_slot)
        pos = (pos + 1) & mask;
    table[pos] = slot;
}

// False, with the table as it was, when `stop` says so.
bool marking_store_t::grow_table()
{
    std::vector<std::uint64_t> old(table.size() * 2, empty_slot);
    // After the swap `table` is the empty doubled one and `old` the filled one, so swapping again
    // undoes an interrupted growth.
    old.swap(table);
    for (std::uint64_t i = 0; i < old.size(); ++i) {
        if (i % stop_interval == stop_interval - 1 && stop && stop()) {
            old.swap(table);
            return false;
        }
        if (old[i] != empty_slot)
            place_slot(old[i]);
    }
    ++ctr_table_growths;
    return true;
}

store_found_t marking_store_t::insert(const packed_word_t* w, std::uint64_t hash, marking_id_t parent_id,
                                      unsigned transition_index)
{
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    std::uint64_t pos = 0;
    const std::uint64_t s = find(w, tag, pos);
    // Looked up before the limits are tested, so a full store still recognises its markings.
    if (s != empty_slot)
        return {slot_id(s), store_insert_t::known};
    if (count >= max_count || count >= max_markings)
        return {};
    const bool new_chunk = (count >> chunk_shift) >= chunks.size();
    // Grows when the new marking would pass three quarters, which also keeps a free slot to end
    // every probe: of 16 slots, at the 13th marking (52 > 48).
    const bool new_table = (count + 1) * 4 > table.size() * 3;
    // The doubled table takes size * 16 bytes and exists beside the old one while slots move, so
    // both count.
    const std::uint64_t needed = bytes() + (new_chunk ? chunk_bytes() : 0) + (new_table ? table.size() * 16 : 0);
    if (needed > max_bytes)
        return {};
    if (new_chunk) {
        chunks.reserve(chunks.size() + 1);
        chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(chunk_bytes()));
        // decode reads 8 bytes at a time and may run past the last record into these spare bytes.
        std::memset(chunks.back().get() + chunk_bytes() - 8, 0, 8);
    }
    if (new_table) {
        if (!grow_table())
            return {no_marking, store_insert_t::stopped};
        // The slots moved, so the free position found earlier no longer holds.
        find(w, tag, pos);
    }
    const marking_id_t id = static_cast<marking_id_t>(count);
    std::uint8_t* r = chunks[id >> chunk_shift].get() + std::size_t(id & ((marking_id_t(1) << chunk_shift) - 1)) * stride;
    write_u32(r, parent_id);
    write_u32(r + 4, transition_index);
    std::memcpy(r + header_bytes, w, layout.bytes);
    table[pos] = (std::uint64_t(tag) << 32) | id;
    ++count;
    return {id, store_insert_t::fresh};
}

// The chunk shift stays, so each id keeps its chunk and index, and the table stays valid, as its
// tags don't depend on the packing. Every stored count must fit the new layout.
marking_store_t::relayout_t marking_store_t::relayout(const std::vector<std::uint8_t>& widths, std::uint32_t list_slots)
{
    marking_layout_t wide = make_layout(widths, list_slots);
    const std::uint32_t wide_stride = static_cast<std::uint32_t>(header_bytes + wide.bytes);
    const std::uint64_t wide_chunk = (std::uint64_t(1) << chunk_shift) * wide_stride + 8;
    if (bytes() + chunks.size() * wide_chunk > max_bytes)
        return relayout_t::no_room;
    std::vector<std::unique_ptr<std::uint8_t[]>> fresh(chunks.size());
    for (auto& c : fresh) {
        c = std::make_unique_for_overwrite<std::uint8_t[]>(wide_chunk);
        std::memset(c.get() + wide_chunk - 8, 0, 8);
    }
    std::vector<packed_word_t> narrow(layout.words + 1), w(wide.words + 1);
    std::vector<place_count_t> marked;
    std::vector<std::uint32_t> indices;
    const marking_id_t in_chunk = (marking_id_t(1) << chunk_shift) - 1;
    // About as often as every stop_interval markings of one place.
    const std::uint64_t interval = std::max<std::uint64_t>(1, stop_interval / std::max(1u, places() / 16));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i % interval == interval - 1 && stop && stop())
            return relayout_t::stopped; // the fresh chunks go, the store stays as it was
        const marking_id_t id = static_cast<marking_id_t>(i);
        load(id, narrow.data());
        marked_places(layout, narrow.data(), marked);
        pack_marked(wide, marked, w.data(), indices);
        std::uint8_t* r = fresh[id >> chunk_shift].get() + std::size_t(id & in_chunk) * wide_stride;
        std::memcpy(r, record(id), header_bytes);
        std::memcpy(r + header_bytes, w.data(), wide.bytes);
    }
    chunks.swap(fresh);
    layout = std::move(wide);
    stride = wide_stride;
    ++ctr_relayouts;
    return relayout_t::done;
}

std::vector<unsigned> store_run(const marking_store_t& store, marking_id_t id)
{
    std::vector<unsigned> run;
    // Id 0 is the start, so its own header is not read and its run is empty; the rest is collected
    // last firing first.
    for (; id != 0; id = store.parent(id))
        run.push_back(store.transition(id));
    std::reverse(run.begin(), run.end());
    return run;
}
