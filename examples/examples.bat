; The example circuits, each run as the analyses its switches name (/T transient, /A AC with
; noise, /D DC sweep). Run from the source folder:
;   quanterel @examples/examples.bat
examples/rc_filter.ckt /T
examples/diode_bridge.ckt /T
examples/bjt_amplifier.ckt /T
examples/rlc_coupled.ckt /T
examples/jfet_amplifier.ckt /T
examples/cmos_ring_oscillator.ckt /T
examples/cmos_ring_oscillator_subckt.ckt /T
examples/diode_curve.ckt /D
examples/cmos_inverter_dc.ckt /D
examples/rc_filter_ac.ckt /A
examples/bjt_diff_pair_ac.ckt /A
examples/mosfet_amp_ac.ckt /A
examples/poly_sources.ckt /T
examples/digital_counter.ckt /T
examples/digital_shift_register.ckt /T
examples/digital_inverter_ring.ckt /T
examples/digital_tristate_bus.ckt /T
examples/digital_latch.ckt /T
examples/digital_logic_expression.ckt /T
examples/digital_setup_hold.ckt /T
examples/mixed_relaxation_oscillator.ckt /T
examples/mixed_counter_dac.ckt /T
examples/tline_matched.ckt /T /A
examples/tline_mismatched.ckt /T /A
examples/tline_rc.ckt /T /A
examples/tline_rlc.ckt /T /A
examples/behavioural_sources.ckt /T
examples/behavioural_vco.ckt /T
examples/laplace_lowpass.ckt /T
examples/laplace_lowpass.ckt /A
examples/freq_table_ac.ckt /A
examples/transfer_function.ckt /T
