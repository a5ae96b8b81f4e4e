# Loaded by pd-gui from the search path when check_layout.py runs Pd: opens
# the subpatches it is told to, then writes what is drawn in every patch
# window (each canvas item with its tags, coordinates and text, one line of
# tab-separated fields per item) and a
# screenshot of each window, and quits Pd.
namespace eval ::layoutprobe {
    variable dump $::env(RITORNEL_LAYOUT_DUMP)
    variable shots $::env(RITORNEL_LAYOUT_SHOTS)
    variable subpatches $::env(RITORNEL_LAYOUT_SUBPATCHES)
    variable waited 0
}

proc ::layoutprobe::windows {} {
    set found {}
    foreach w [winfo children .] {
        if {[winfo class $w] eq "PatchWindow" && [winfo ismapped $w]} {lappend found $w}
    }
    return $found
}

# polls until the patch window is up, then opens the subpatches
proc ::layoutprobe::await_patch {} {
    variable waited
    variable subpatches
    if {[llength [windows]] == 0 && [incr waited] < 200} {
        after 100 ::layoutprobe::await_patch
        return
    }
    foreach name $subpatches {pdsend "pd-$name vis 1"}
    set waited 0
    after 300 ::layoutprobe::await_subpatches
}

proc ::layoutprobe::await_subpatches {} {
    variable waited
    variable subpatches
    if {[llength [windows]] < 1 + [llength $subpatches] && [incr waited] < 100} {
        after 100 ::layoutprobe::await_subpatches
        return
    }
    set waited 0
    after 500 ::layoutprobe::await_drawing -1
}

proc ::layoutprobe::items {} {
    set n 0
    foreach w [windows] {incr n [llength [$w.c find all]]}
    return $n
}

# the drawing commands follow each window's creation: waits until they stop
# coming (the same number of items twice, half a second apart)
proc ::layoutprobe::await_drawing {before} {
    variable waited
    set now [items]
    if {$now != $before && [incr waited] < 40} {
        after 500 [list ::layoutprobe::await_drawing $now]
        return
    }
    ::layoutprobe::record
}

proc ::layoutprobe::record {} {
    variable dump
    variable shots
    update
    # Pd works out the scrollbars as a window is drawn and again when it is
    # resized; a window mapped small and grown later can keep the first
    # answer for a while: asked again at its final size (twice, since a
    # scrollbar that comes or goes resizes the canvas).
    foreach w [windows] {
        ::pdtk_canvas::pdtk_canvas_getscroll $w.c
        update
        ::pdtk_canvas::pdtk_canvas_getscroll $w.c
    }
    update
    set f [open $dump w]
    set n 0
    foreach w [windows] {
        set c $w.c
        set shot [file join $shots "window[incr n].png"]
        # the canvas: its size and the canvas point at its top left corner
        puts $f [join [list window $w [wm title $w] [winfo width $c] [winfo height $c] \
                           $::xscrollable($c) $::yscrollable($c) $shot [$c canvasx 0] [$c canvasy 0]] "\t"]
        foreach item [$c find all] {
            set text ""
            catch {set text [$c itemcget $item -text]}
            set text [string map {"\n" " " "\t" " "} $text]
            puts $f [join [list item [$c type $item] [$c gettags $item] [$c coords $item] [$c bbox $item] $text] "\t"]
        }
        # one window at a time on top, so that no other covers it
        raise $w
        update
        after 200
        exec import -window [winfo id $w] $shot
    }
    close $f
    pdsend "pd quit"
}

after 100 ::layoutprobe::await_patch
