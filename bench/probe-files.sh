# The probe benchmarks' sources, sourced after common.sh: make_probe_files WORK COUNT fills
# WORK/files with COUNT files, copies of eight kinds of 4 s source (generated once into
# WORK/kinds) in turn.

make_probe_files() {
    local work="$1" files="$2"
    local video=(-f lavfi -i "testsrc2=size=640x360:rate=25:duration=4")
    local audio=(-f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4")
    local kinds=()
    mkdir -p "$work/kinds" "$work/files"
    make_kind() {
        local name="$1"; shift
        kinds+=("$work/kinds/$name")
        if [ ! -s "$work/kinds/$name" ]; then
            "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@" -shortest "$work/kinds/part-$name"
            mv "$work/kinds/part-$name" "$work/kinds/$name"
        fi
    }
    make_kind h264-aac.mp4 "${video[@]}" "${audio[@]}" -c:v libx264 -pix_fmt yuv420p -c:a aac
    make_kind h264-aac.mkv "${video[@]}" "${audio[@]}" -c:v libx264 -pix_fmt yuv420p -c:a aac
    make_kind mpeg4-mp3.avi "${video[@]}" "${audio[@]}" -c:v mpeg4 -c:a libmp3lame
    make_kind mpeg2-mp2.ts "${video[@]}" "${audio[@]}" -c:v mpeg2video -c:a mp2
    make_kind prores-pcm.mov "${video[@]}" "${audio[@]}" -c:v prores -c:a pcm_s16le
    make_kind vp9-opus.webm "${video[@]}" "${audio[@]}" -c:v libvpx-vp9 -deadline realtime -c:a libopus
    make_kind tone.mp3 "${audio[@]}" -c:a libmp3lame
    make_kind tone.wav "${audio[@]}" -c:a pcm_s16le
    local count
    count=$(find "$work/files" -type f | wc -l)
    if [ "$count" -ne "$files" ]; then
        rm -f "$work/files"/*
        local i kind
        for i in $(seq 1 "$files"); do
            kind="${kinds[$(( (i - 1) % ${#kinds[@]} ))]}"
            cp "$kind" "$work/files/file $i - $(basename "$kind")"
        done
    fi
}
