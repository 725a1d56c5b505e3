checkSeries(LoadSeries()) local s = "x" for i = 1, 10 do s = s .. s end PWMversion(s) LoadGroupData("Setting/g.lua")
