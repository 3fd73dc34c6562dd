; The example circuits, each run as the analysis its switch names (/T transient, /D DC sweep). Run from the source folder:
;   quanterel @examples/examples.bat
examples/rc_filter.ckt /T
examples/diode_bridge.ckt /T
examples/bjt_amplifier.ckt /T
examples/rlc_coupled.ckt /T
examples/jfet_amplifier.ckt /T
examples/cmos_ring_oscillator.ckt /T
examples/diode_curve.ckt /D
examples/cmos_inverter_dc.ckt /D
