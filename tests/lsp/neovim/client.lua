-- Neovim's own LSP client against zarn-lsp, headless: opens a grammar and its scanner, waits
-- for their diagnostics, goes to a definition across the pair and renames a token in both.
-- Everything it saw is written as JSON to $ZARN_OUT for the test to compare.
local server = os.getenv("ZARN_LSP")
local work = os.getenv("ZARN_WORK")
local result = { steps = {} }

local function finish(code)
  local file = io.open(os.getenv("ZARN_OUT"), "w")
  file:write(vim.fn.json_encode(result))
  file:close()
  vim.cmd((code == 0) and "qa!" or "cq!")
end

-- A client that hangs is reported with the steps it made, not left to the test's timeout.
vim.defer_fn(function()
  table.insert(result.steps, "timed out")
  finish(1)
end, 90000)

local function step(name, ok)
  table.insert(result.steps, name .. (ok and ": ok" or ": FAILED"))
  if not ok then finish(1) end
end

local function open(name, filetype)
  vim.cmd("edit " .. vim.fn.fnameescape(work .. "/" .. name))
  local buf = vim.api.nvim_get_current_buf()
  vim.bo[buf].filetype = filetype
  return buf
end

local client = vim.lsp.start_client({ name = "zarn-lsp", cmd = { server }, root_dir = work })
step("started", client ~= nil)
local grammar = open("calc.y", "yacc")
vim.lsp.buf_attach_client(grammar, client)
local scanner = open("calclex.l", "lex")
vim.lsp.buf_attach_client(scanner, client)

local function diagnostics(buf)
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(list, { line = d.lnum, col = d.col, severity = d.severity, message = d.message })
  end
  return list
end
step("diagnostics", vim.wait(60000, function()
  return #vim.diagnostic.get(grammar) > 0 and #vim.diagnostic.get(scanner) > 0
end, 20))
result.grammar_diagnostics = diagnostics(grammar)
result.scanner_diagnostics = diagnostics(scanner)

-- Go to the definition of NUM from the scanner's return(NUM).
vim.api.nvim_set_current_buf(scanner)
local line = vim.fn.search("return(NUM)", "w")
vim.api.nvim_win_set_cursor(0, { line, vim.fn.col(".") + 7 })
vim.lsp.buf.definition()
step("definition", vim.wait(10000, function() return vim.api.nvim_get_current_buf() == grammar end, 20))
local cursor = vim.api.nvim_win_get_cursor(0)
result.definition = { file = vim.fn.expand("%:t"), line = cursor[1], col = cursor[2] }

-- Rename the token from the grammar's declaration; both buffers change.
vim.lsp.buf.rename("NUMBER")
step("rename", vim.wait(10000, function()
  local text = table.concat(vim.api.nvim_buf_get_lines(scanner, 0, -1, false), "\n")
  return text:find("return%(NUMBER%)") ~= nil
end, 20))
result.grammar_text = vim.api.nvim_buf_get_lines(grammar, 0, -1, false)
result.scanner_text = vim.api.nvim_buf_get_lines(scanner, 0, -1, false)
vim.lsp.stop_client(client)
finish(0)
