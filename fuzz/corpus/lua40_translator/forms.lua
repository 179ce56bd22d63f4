a = "str %d" .. [[long [[nested]] ]]
while a do a = nil end
repeat b = 1 until b
