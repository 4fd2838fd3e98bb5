/*
 * Checks the headers of every logical Vorbis stream in an Ogg file before any decoding.
 * scanVorbisHeaders reads the whole input in 64 KiB blocks and starts a PendingStream for each
 * beginning-of-stream page. It feeds that stream its serial's pages until its three header packets
 * are out. The identification packet gives channels and rate, the comment packet is passed over,
 * and the setup packet's codebooks are walked bit by bit. Streams are reported in the order their
 * setup packets complete; a bad codebook or too many open streams stops the scan and gives false.
 */
#include "VorbisHeaderScan.h"
#include <ogg/ogg.h>
#include <cstring>
#include <map>

namespace lorvex
{
namespace
{
    // Streams whose headers are still being gathered at once; more is no real file.
    constexpr size_t maxOpenStreams = 64;
    constexpr long readSize = 65536;

    // Gives the bit count of a value, as Vorbis's ilog does: 0 gives 0, and 5 (binary 101) gives
    // 3.
    int bitsFor (juce::int64 value)
    {
        int bits = 0;
        for (; value > 0; value >>= 1)
            ++bits;
        return bits;
    }

    // The largest r with r^dimensions <= entries: the value count of a lookup type 1 book.
    juce::int64 lookup1Values (juce::int64 entries, juce::int64 dimensions)
    {
        const auto fits = [&] (juce::int64 r)
        {
            juce::int64 product = 1;
            for (juce::int64 d = 0; d < dimensions; ++d)
                if ((product *= r) > entries)
                    return false;
            return true;
        };
        // The floating-point root is only a first guess, which the exact integer checks then
        // correct. For 100 entries in 2 dimensions the result is 10, since 11 squared is 121; for
        // 99 entries it is 9.
        auto r = (juce::int64) std::floor (std::pow ((double) entries, 1.0 / (double) dimensions));
        while (fits (r + 1))
            ++r;
        while (r > 0 && ! fits (r))
            --r;
        return r;
    }

    // Walks the codebooks of one setup header packet.
    bool codebooksAreSound (ogg_packet& packet)
    {
        oggpack_buffer bits;
        oggpack_readinit (&bits, packet.packet, (int) packet.bytes);
        if (oggpack_read (&bits, 8) != 5)
            return false;
        for (const char c : { 'v', 'o', 'r', 'b', 'i', 's' })
            if (oggpack_read (&bits, 8) != c)
                return false;

        // The field holds the book count minus one, hence the <= in the loop below.
        const auto books = oggpack_read (&bits, 8);
        if (books < 0)
            return false;

        // Every loop below reads at least one bit per pass, so a damaged count ends at
        // the packet's end.
        for (long b = 0; b <= books; ++b)
        {
            if (oggpack_read (&bits, 24) != 0x564342)
                return false;
            const auto dimensions = oggpack_read (&bits, 16);
            const auto entries = oggpack_read (&bits, 24);
            if (dimensions <= 0 || entries <= 0)
                return false;

            const auto ordered = oggpack_read (&bits, 1);
            if (ordered < 0)
                return false;
            if (ordered == 0)
            {
                const auto sparse = oggpack_read (&bits, 1);
                if (sparse < 0)
                    return false;
                for (long e = 0; e < entries; ++e)
                {
                    if (sparse == 1)
                    {
                        const auto used = oggpack_read (&bits, 1);
                        if (used < 0)
                            return false;
                        if (used == 0)
                            continue;
                    }
                    if (oggpack_read (&bits, 5) < 0)
                        return false;
                }
            }
            else
            {
                if (oggpack_read (&bits, 5) < 0)
                    return false;
                for (juce::int64 current = 0; current < entries;)
                {
                    // Each run of equal-length entries is coded in as many bits as the entries
                    // still left need, so with 5 left the run takes 3 bits. A run that goes past
                    // the total is rejected.
                    const auto run = oggpack_read (&bits, bitsFor (entries - current));
                    if (run < 0 || (current += run) > entries)
                        return false;
                }
            }

            const auto lookup = oggpack_read (&bits, 4);
            if (lookup == 0)
                continue;
            if (lookup != 1 && lookup != 2)
                return false;
            oggpack_read (&bits, 32);   // minimum value
            oggpack_read (&bits, 32);   // delta value
            // Past the packet's end, oggpack_read gives -1, which makes this 0, so the unchecked
            // reads above are caught here.
            const auto valueBits = oggpack_read (&bits, 4) + 1;
            if (valueBits <= 0 || oggpack_read (&bits, 1) < 0)
                return false;

            const auto values = lookup == 1 ? lookup1Values (entries, dimensions) : (juce::int64) entries * dimensions;
            auto skip = values * valueBits;
            // A value table longer than the packet's unread bits is refused before skipping. The
            // skip then goes in steps of at most 2^30 bits, since oggpack_adv takes an int.
            if (skip > (juce::int64) packet.bytes * 8 - oggpack_bits (&bits))
                return false;
            for (; skip > 0; skip -= std::min<juce::int64> (skip, 1 << 30))
                oggpack_adv (&bits, (int) std::min<juce::int64> (skip, 1 << 30));
        }
        return true;
    }

    // One logical stream whose first three packets (the Vorbis headers) are awaited.
    struct PendingStream
    {
        explicit PendingStream (int serial) { ogg_stream_init (&state, serial); }
        ~PendingStream() { ogg_stream_clear (&state); }
        PendingStream (const PendingStream&) = delete;
        PendingStream& operator= (const PendingStream&) = delete;

        ogg_stream_state state;
        int packets = 0;
        VorbisStreamInfo info;
    };

    // The identification header: type 1, "vorbis", version, channels, rate, ...
    bool readIdentification (const ogg_packet& packet, VorbisStreamInfo& info)
    {
        // The packet needs 16 bytes: the type, six letters and a 32-bit version, then channels at
        // byte 11 and the little-endian rate at bytes 12 to 15.
        if (packet.bytes < 16 || packet.packet[0] != 1 || std::memcmp (packet.packet + 1, "vorbis", 6) != 0)
            return false;
        info.channels = packet.packet[11];
        info.sampleRate = (double) juce::ByteOrder::littleEndianInt (packet.packet + 12);
        return true;
    }
}

bool scanVorbisHeaders (juce::InputStream& in, std::vector<VorbisStreamInfo>& streams)
{
    streams.clear();
    if (! in.setPosition (0))
        return false;

    ogg_sync_state sync;
    ogg_sync_init (&sync);
    std::map<int, std::unique_ptr<PendingStream>> pending;
    bool sound = true;

    while (sound)
    {
        auto* buffer = ogg_sync_buffer (&sync, readSize);
        const auto got = buffer != nullptr ? in.read (buffer, (int) readSize) : -1;
        if (got <= 0)
            break;
        ogg_sync_wrote (&sync, got);

        ogg_page page;
        for (int result; sound && (result = ogg_sync_pageout (&sync, &page)) != 0;)
        {
            if (result < 0)
                continue;   // bytes skipped to the next page

            const int serial = ogg_page_serialno (&page);
            if (ogg_page_bos (&page))
            {
                // A new stream beyond the limit makes the file unreadable. A beginning page that
                // reuses a pending serial restarts that stream's gathering.
                if (pending.size() >= maxOpenStreams)
                {
                    sound = false;
                    break;
                }
                pending[serial] = std::make_unique<PendingStream> (serial);
            }

            const auto stream = pending.find (serial);
            // Pages of streams whose headers are done, or that never began, are skipped. The scan
            // still reads to the end so that later chained links are found.
            if (stream == pending.end())
                continue;

            ogg_stream_pagein (&stream->second->state, &page);
            ogg_packet packet;
            for (int out; (out = ogg_stream_packetout (&stream->second->state, &packet)) != 0;)
            {
                if (out < 0)
                    continue;
                auto& headers = *stream->second;
                // A first packet that is not an identification header drops the stream unreported.
                // The third packet, the setup header, completes the stream.
                const bool done = (headers.packets == 0 && ! readIdentification (packet, headers.info)) || headers.packets == 2;
                if (headers.packets == 2)
                {
                    sound = codebooksAreSound (packet);
                    streams.push_back (headers.info);
                }
                ++headers.packets;
                if (done)
                {
                    // Erasing destroys the stream state that the packet loop reads from, so the
                    // loop has to end here.
                    pending.erase (stream);
                    break;
                }
            }
        }
    }

    ogg_sync_clear (&sync);
    // Finding no stream at all still gives true, with an empty list.
    return sound;
}
}
