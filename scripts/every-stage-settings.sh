# The every-stage sound as zorvane-render options (the same settings as the
# tests' kEverythingEngaged): sourced by the scripts that render it.
every=(--set "Crusher dry/wet=35" --set "Bit depth=6" --set "Rate reduction=3" --set "Distortion dry/wet=60"
    --set "Distortion drive=24" --set "Delay dry/wet=40" --set "Delay feedback=60" --set "Delay filters=1"
    --set "Delay saturation=6" --set "Delay ducking=30" --set "Delay modulation depth=4"
    --set "Delay modulation rate=0.7" --set "Reverb dry/wet=35" --set "Reverb model=1" --set "Reverb decay=3.5"
    --set "Reverb pre-delay=25" --set "Reverb modulation depth=60" --set "Reverb early reflections=50"
    --set "Reverb low cut=120" --set "Reverb high cut=9000" --set "Phaser dry/wet=50" --set "Flanger dry/wet=40"
    --set "Flanger feedback=-60" --set "Compressor dry/wet=80" --set "Compressor threshold=-30"
    --set "Compressor makeup=6" --set "Gator depth=70" --set "Gator pattern=2" --set "Spatial position=40"
    --set "Spatial width=170" --set "Spatial depth=60" --set "Spatial mode=1" --set "Haas left delay=3"
    --set "MORPH=30")
