x = a or b and c or d and e
t = {f(), g(); n = 1, h()}
u = {f(),}
s = [[a[[b]]c]] .. [[
second]]
function m(self) return self.f:g(x) end
function w(v) return v and f(v) end
y = f{1, 2} or f"s" and (g)(1)
