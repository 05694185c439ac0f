<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>BaseWindow</name>
    <message>
        <source>Layout %1</source>
        <translation>Layout %1</translation>
    </message>
    <message>
        <source>Theme %1</source>
        <translation>Theme %1</translation>
    </message>
    <message>
        <source>Light mode after dark mode</source>
        <translation>Light mode after dark mode</translation>
    </message>
    <message>
        <source>Light modes will take full effect after reloading the program</source>
        <translation>Light modes will take full effect after reloading the program</translation>
    </message>
    <message>
        <source>Engine info</source>
        <translation>Engine info</translation>
    </message>
    <message>
        <source>PV board</source>
        <translation>PV board</translation>
    </message>
    <message>
        <source>Tournament</source>
        <translation>Tournament</translation>
    </message>
    <message>
        <source>Tournament Result</source>
        <translation>Tournament Result</translation>
    </message>
    <message>
        <source>Local Network</source>
        <translation>Local Network</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Strings, stats</source>
        <translation>Strings, stats</translation>
    </message>
    <message>
        <source>Engine log</source>
        <translation>Engine log</translation>
    </message>
    <message>
        <source>Playing games</source>
        <translation>Playing games</translation>
    </message>
    <message>
        <source>Moves</source>
        <translation>Moves</translation>
    </message>
    <message>
        <source>Books/Egtb</source>
        <translation>Books/Egtb</translation>
    </message>
    <message>
        <source>Coach</source>
        <translation>Coach</translation>
    </message>
    <message>
        <source>Internet Chess Server</source>
        <translation>Internet Chess Server</translation>
    </message>
    <message>
        <source>Lichess bots</source>
        <translation>Lichess bots</translation>
    </message>
    <message>
        <source>Voskar Chess Analysis</source>
        <translation>Voskar Chess Analysis</translation>
    </message>
    <message>
        <source>Image viewer %1</source>
        <translation>Image viewer %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Copy PGN</source>
        <translation>Copy PGN</translation>
    </message>
    <message>
        <source>Copy FEN</source>
        <translation>Copy FEN</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <translation>Copy Image</translation>
    </message>
    <message>
        <source>Database/Book</source>
        <translation>Database/Book</translation>
    </message>
    <message>
        <source>View databases, opening books</source>
        <translation>View databases, opening books</translation>
    </message>
    <message>
        <source>Opening</source>
        <translation>Opening</translation>
    </message>
    <message>
        <source>View Opening Book</source>
        <translation>View Opening Book</translation>
    </message>
    <message>
        <source>Edit Board</source>
        <translation>Edit Board</translation>
    </message>
    <message>
        <source>Edit board</source>
        <translation>Edit board</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Go first</source>
        <translation>Go first</translation>
    </message>
    <message>
        <source>go first</source>
        <translation>go first</translation>
    </message>
    <message>
        <source>Go previous</source>
        <translation>Go previous</translation>
    </message>
    <message>
        <source>go previous</source>
        <translation>go previous</translation>
    </message>
    <message>
        <source>Go next</source>
        <translation>Go next</translation>
    </message>
    <message>
        <source>go next</source>
        <translation>go next</translation>
    </message>
    <message>
        <source>Go last</source>
        <translation>Go last</translation>
    </message>
    <message>
        <source>go last</source>
        <translation>go last</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>rotate board</source>
        <translation>rotate board</translation>
    </message>
    <message>
        <source>Auto Play</source>
        <translation>Auto Play</translation>
    </message>
    <message>
        <source>auto play</source>
        <translation>auto play</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>New Tour</source>
        <translation>New Tour</translation>
    </message>
    <message>
        <source>Create tournament</source>
        <translation>Create tournament</translation>
    </message>
    <message>
        <source>New Tournament</source>
        <translation>New Tournament</translation>
    </message>
    <message>
        <source>Save Theme &amp;&amp; Layout</source>
        <translation>Save Theme &amp;&amp; Layout</translation>
    </message>
    <message>
        <source>Save theme and layout</source>
        <translation>Save theme and layout</translation>
    </message>
    <message>
        <source>Analysis On The Fly</source>
        <translation>Analysis On The Fly</translation>
    </message>
    <message>
        <source>Analyse on the fly. Hold the shift key when clicking to setup</source>
        <translation>Analyse on the fly. Hold the shift key when clicking to setup</translation>
    </message>
    <message>
        <source>Stop Analysis</source>
        <translation>Stop Analysis</translation>
    </message>
    <message>
        <source>Open PGN from URL</source>
        <translation>Open PGN from URL</translation>
    </message>
    <message>
        <source>Always On Top</source>
        <translation>Always On Top</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Exclusive Moves</source>
        <translation>Exclusive Moves</translation>
    </message>
    <message>
        <source>Move Now</source>
        <translation>Move Now</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Takeback</source>
        <translation>Takeback</translation>
    </message>
    <message>
        <source>New game</source>
        <translation>New game</translation>
    </message>
    <message>
        <source>Create a new game</source>
        <translation>Create a new game</translation>
    </message>
    <message>
        <source>Create Database</source>
        <translation>Create Database</translation>
    </message>
    <message>
        <source>Book tools</source>
        <translation>Book tools</translation>
    </message>
    <message>
        <source>Create Opening books, tools</source>
        <translation>Create Opening books, tools</translation>
    </message>
    <message>
        <source>View Book</source>
        <translation>View Book</translation>
    </message>
    <message>
        <source>View opening book</source>
        <translation>View opening book</translation>
    </message>
    <message>
        <source>Add game</source>
        <translation>Add game</translation>
    </message>
    <message>
        <source>Add current game to an opening book</source>
        <translation>Add current game to an opening book</translation>
    </message>
    <message>
        <source>Add current game to a database</source>
        <translation>Add current game to a database</translation>
    </message>
    <message>
        <source>Xiangqi</source>
        <translation>Xiangqi</translation>
    </message>
    <message>
        <source>Jeiqi</source>
        <translation>Jeiqi</translation>
    </message>
    <message>
        <source>Chess</source>
        <translation>Chess</translation>
    </message>
    <message>
        <source>Chess960</source>
        <translation>Chess960</translation>
    </message>
    <message>
        <source>CXQ</source>
        <translation>CXQ</translation>
    </message>
    <message>
        <source>Club Xiangqi</source>
        <translation>Club Xiangqi</translation>
    </message>
    <message>
        <source>GameVH</source>
        <translation>GameVH</translation>
    </message>
    <message>
        <source>Game VH</source>
        <translation>Game VH</translation>
    </message>
    <message>
        <source>MoveSky</source>
        <translation>MoveSky</translation>
    </message>
    <message>
        <source>Thien thien tuong ky</source>
        <translation>Thien thien tuong ky</translation>
    </message>
    <message>
        <source>Kydao</source>
        <translation>Kydao</translation>
    </message>
    <message>
        <source>Reserve1</source>
        <translation>Reserve1</translation>
    </message>
    <message>
        <source>ServerReserve2</source>
        <translation>ServerReserve2</translation>
    </message>
    <message>
        <source>ServerReserve3</source>
        <translation>ServerReserve3</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Clear Menu</translation>
    </message>
    <message>
        <source>Benchmark/Cmd</source>
        <translation>Benchmark/Cmd</translation>
    </message>
    <message>
        <source>Benchmark or command</source>
        <translation>Benchmark or command</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>ServerConnect</source>
        <translation>ServerConnect</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Analyse</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Play for one side</source>
        <translation>Play for one side</translation>
    </message>
    <message>
        <source>Swap players</source>
        <translation>Swap players</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Download engines, data</source>
        <translation>Download engines, data</translation>
    </message>
    <message>
        <source>New Tab</source>
        <translation>New Tab</translation>
    </message>
    <message>
        <source>New Game Tab</source>
        <translation>New Game Tab</translation>
    </message>
    <message>
        <source>Copy EPD position</source>
        <translation>Copy EPD position</translation>
    </message>
    <message>
        <source>Copy the current position as EPD to clipboard</source>
        <translation>Copy the current position as EPD to clipboard</translation>
    </message>
    <message>
        <source>Flip On/Off All Docks</source>
        <translation>Flip On/Off All Docks</translation>
    </message>
    <message>
        <source>Show/hide all docks</source>
        <translation>Show/hide all docks</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Close Tab</translation>
    </message>
    <message>
        <source>Close current tab</source>
        <translation>Close current tab</translation>
    </message>
    <message>
        <source>Plain Color</source>
        <translation>Plain Color</translation>
    </message>
    <message>
        <source>Theme Color</source>
        <translation>Theme Color</translation>
    </message>
    <message>
        <source>Wood</source>
        <translation>Wood</translation>
    </message>
    <message>
        <source>Theme Wood</source>
        <translation>Theme Wood</translation>
    </message>
    <message>
        <source>Marble</source>
        <translation>Marble</translation>
    </message>
    <message>
        <source>Theme Marble</source>
        <translation>Theme Marble</translation>
    </message>
    <message>
        <source>Light Green</source>
        <translation>Light Green</translation>
    </message>
    <message>
        <source>Theme Green</source>
        <translation>Theme Green</translation>
    </message>
    <message>
        <source>Ocean</source>
        <translation>Ocean</translation>
    </message>
    <message>
        <source>Theme Ocean</source>
        <translation>Theme Ocean</translation>
    </message>
    <message>
        <source>Talkchess Workbench</source>
        <translation>Talkchess Workbench</translation>
    </message>
    <message>
        <source>Theme Talkchess Workbench</source>
        <translation>Theme Talkchess Workbench</translation>
    </message>
    <message>
        <source>Light Marble</source>
        <translation>Light Marble</translation>
    </message>
    <message>
        <source>Nature</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>Theme Nature</source>
        <translation>Theme Nature</translation>
    </message>
    <message>
        <source>Light Red</source>
        <translation>Light Red</translation>
    </message>
    <message>
        <source>Theme Light Red</source>
        <translation>Theme Light Red</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Default menu color</source>
        <translation>Default menu color</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Light menu color</source>
        <translation>Light menu color</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Dark menu color</source>
        <translation>Dark menu color</translation>
    </message>
    <message>
        <source>Playing games</source>
        <translation>Playing games</translation>
    </message>
    <message>
        <source>Show all playing games</source>
        <translation>Show all playing games</translation>
    </message>
    <message>
        <source>Recent Tournaments</source>
        <translation>Recent Tournaments</translation>
    </message>
    <message>
        <source>Load, save, delete tournaments</source>
        <translation>Load, save, delete tournaments</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Draw/offer draw</source>
        <translation>Draw/offer draw</translation>
    </message>
    <message>
        <source>Resign</source>
        <translation>Resign</translation>
    </message>
    <message>
        <source>Resign/Abort</source>
        <translation>Resign/Abort</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>Dump</translation>
    </message>
    <message>
        <source>Perft</source>
        <translation>Perft</translation>
    </message>
    <message>
        <source>Computing perft</source>
        <translation>Computing perft</translation>
    </message>
    <message>
        <source>Copy UCI position</source>
        <translation>Copy UCI position</translation>
    </message>
    <message>
        <source>Copy board as a UCI position</source>
        <translation>Copy board as a UCI position</translation>
    </message>
    <message>
        <source>Compute Opening Book</source>
        <translation>Compute Opening Book</translation>
    </message>
    <message>
        <source>create opening book by computing</source>
        <translation>create opening book by computing</translation>
    </message>
    <message>
        <source>Stone</source>
        <translation>Stone</translation>
    </message>
    <message>
        <source>Theme stone</source>
        <translation>Theme stone</translation>
    </message>
    <message>
        <source>Metallic</source>
        <translation>Metallic</translation>
    </message>
    <message>
        <source>Theme Metallic</source>
        <translation>Theme Metallic</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Theme Gold</source>
        <translation>Theme Gold</translation>
    </message>
    <message>
        <source>Demo</source>
        <translation>Demo</translation>
    </message>
    <message>
        <source>Create a simple, infinite tournament</source>
        <translation>Create a simple, infinite tournament</translation>
    </message>
    <message>
        <source>New Human Game</source>
        <translation>New Human Game</translation>
    </message>
    <message>
        <source>New human-human game</source>
        <translation>New human-human game</translation>
    </message>
    <message>
        <source>Theme Dark</source>
        <translation>Theme Dark</translation>
    </message>
    <message>
        <source>Old Magazines</source>
        <translation>Old Magazines</translation>
    </message>
    <message>
        <source>Theme Old Magazines</source>
        <translation>Theme Old Magazines</translation>
    </message>
    <message>
        <source>Old Paper</source>
        <translation>Old Paper</translation>
    </message>
    <message>
        <source>Theme Old Paper</source>
        <translation>Theme Old Paper</translation>
    </message>
    <message>
        <source>Analyse/Analyse On The Fly</source>
        <translation>Analyse/Analyse On The Fly</translation>
    </message>
    <message>
        <source>Analyse and Analyse On The Fly</source>
        <translation>Analyse and Analyse On The Fly</translation>
    </message>
    <message>
        <source>Show All Panel Title Bars</source>
        <translation>Show All Panel Title Bars</translation>
    </message>
    <message>
        <source>On/Off title bars of all panel</source>
        <translation>On/Off title bars of all panel</translation>
    </message>
    <message>
        <source>Backup files</source>
        <translation>Backup files</translation>
    </message>
    <message>
        <source>A dialogbox to view, load backup files of tournaments</source>
        <translation>A dialogbox to view, load backup files of tournaments</translation>
    </message>
    <message>
        <source>Copy EPD game</source>
        <translation>Copy EPD game</translation>
    </message>
    <message>
        <source>Copy all positions as a list of EPD from the current game to clipboard</source>
        <translation>Copy all positions as a list of EPD from the current game to clipboard</translation>
    </message>
    <message>
        <source>Results journal</source>
        <translation>Results journal</translation>
    </message>
    <message>
        <source>The saved runs of Test positions, to load one again</source>
        <translation>The saved runs of Test positions, to load one again</translation>
    </message>
    <message>
        <source>Test positions</source>
        <translation>Test positions</translation>
    </message>
    <message>
        <source>Test positions/suite with an EPD file</source>
        <translation>Test positions/suite with an EPD file</translation>
    </message>
    <message>
        <source>Delete All Games</source>
        <translation>Delete All Games</translation>
    </message>
    <message>
        <source>Reset All Games To Reuse</source>
        <translation>Reset All Games To Reuse</translation>
    </message>
    <message>
        <source>Shuffle All Games</source>
        <translation>Shuffle All Games</translation>
    </message>
    <message>
        <source>Edit JSON File</source>
        <translation>Edit JSON File</translation>
    </message>
    <message>
        <source>Export All Played Games to PGN</source>
        <translation>Export All Played Games to PGN</translation>
    </message>
    <message>
        <source>Copy PGN of all Played Games</source>
        <translation>Copy PGN of all Played Games</translation>
    </message>
    <message>
        <source>Remove moves' info</source>
        <translation>Remove moves' info</translation>
    </message>
    <message>
        <source>Remove computer info, comments of all moves</source>
        <translation>Remove computer info, comments of all moves</translation>
    </message>
    <message>
        <source>No Castling</source>
        <translation>No Castling</translation>
    </message>
    <message>
        <source>No Castling chess</source>
        <translation>No Castling chess</translation>
    </message>
    <message>
        <source>Edit current tournament</source>
        <translation>Edit current tournament</translation>
    </message>
    <message>
        <source>New human vs human</source>
        <translation>New human vs human</translation>
    </message>
    <message>
        <source>Create new tab and game of human vs human</source>
        <translation>Create new tab and game of human vs human</translation>
    </message>
    <message>
        <source>Save Board Image As</source>
        <translation>Save Board Image As</translation>
    </message>
    <message>
        <source>Save Board Image to PNG file</source>
        <translation>Save Board Image to PNG file</translation>
    </message>
    <message>
        <source>Save Game As Animated GIF</source>
        <translation>Save Game As Animated GIF</translation>
    </message>
    <message>
        <source>Save To Database</source>
        <translation>Save To Database</translation>
    </message>
    <message>
        <source>Save to database, create if it is not exist</source>
        <translation>Save to database, create if it is not exist</translation>
    </message>
    <message>
        <source>View Tournament Database</source>
        <translation>View Tournament Database</translation>
    </message>
    <message>
        <source>View tournament database</source>
        <translation>View tournament database</translation>
    </message>
    <message>
        <source>Game Download</source>
        <translation>Game Download</translation>
    </message>
    <message>
        <source>Download games from Lichess</source>
        <translation>Download games from Lichess</translation>
    </message>
    <message>
        <source>Syzygy Info</source>
        <translation>Syzygy Info</translation>
    </message>
    <message>
        <source>Show info of Syzygy files</source>
        <translation>Show info of Syzygy files</translation>
    </message>
    <message>
        <source>Puzzle Generator</source>
        <translation>Puzzle Generator</translation>
    </message>
    <message>
        <source>Electronic board...</source>
        <translation>Electronic board...</translation>
    </message>
    <message>
        <source>Find and connect an electronic board over Bluetooth</source>
        <translation>Find and connect an electronic board over Bluetooth</translation>
    </message>
    <message>
        <source>Electronic board</source>
        <translation>Electronic board</translation>
    </message>
    <message>
        <source>Demo Database</source>
        <translation>Demo Database</translation>
    </message>
    <message>
        <source>Auto run game by game from a database</source>
        <translation>Auto run game by game from a database</translation>
    </message>
    <message>
        <source>Stop Demo Database</source>
        <translation>Stop Demo Database</translation>
    </message>
    <message>
        <source>Stop running demo with a database</source>
        <translation>Stop running demo with a database</translation>
    </message>
    <message>
        <source>Encrypt Key Management</source>
        <translation>Encrypt Key Management</translation>
    </message>
    <message>
        <source>Add/Edit Variations</source>
        <translation>Add/Edit Variations</translation>
    </message>
    <message>
        <source>Add or edit variations. The game must be human-human and not empty</source>
        <translation>Add or edit variations. The game must be human-human and not empty</translation>
    </message>
    <message>
        <source>Stop Editing Varations</source>
        <translation>Stop Editing Varations</translation>
    </message>
    <message>
        <source>Stop Editing Variations</source>
        <translation>Stop Editing Variations</translation>
    </message>
    <message>
        <source>Edit PGN tags</source>
        <translation>Edit PGN tags</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>Menu color</source>
        <translation>Menu color</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Recent Files</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>Tool bars</source>
        <translation>Tool bars</translation>
    </message>
    <message>
        <source>Docks</source>
        <translation>Docks</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>Tournaments</source>
        <translation>Tournaments</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Load Save</source>
        <translation>Load Save</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Control</translation>
    </message>
</context>
<context>
    <name>SavaeThemeLayoutDlg</name>
    <message>
        <source>Save/Delete Theme and Layout</source>
        <translation>Save/Delete Theme and Layout</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>Index:</source>
        <translation>Index:</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Remove Layout %1</source>
        <translation>Remove Layout %1</translation>
    </message>
    <message>
        <source>Remove Theme %1</source>
        <translation>Remove Theme %1</translation>
    </message>
</context>
</TS>
