local x = 1
function obj:m(a) return %x + a end
for k, v in t do print(k, v) end
--[[ line comment
t = {true = 1, n = 0}
